#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "codecs/bytes.h"
#include "codecs/decoders.h"
#include "codecs/frame_source.h"

namespace imaging::codecs {

namespace {

constexpr const char* kFormat = "GIF";

// Damaged data, as opposed to a refused size: after complete frames it only ends the animation.
class DamagedGif : public DecodeError {
 public:
  using DecodeError::DecodeError;
};

[[noreturn]] void fail(const std::string& what) { throw DamagedGif(std::string("invalid GIF: ") + what); }

struct MemoryReader {
  Bytes bytes;
  std::size_t offset = 0;
};

int readFromMemory(GifFileType* gif, GifByteType* buffer, int length) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  const std::size_t count = std::min(static_cast<std::size_t>(std::max(length, 0)), reader->bytes.size() - reader->offset);
  std::memcpy(buffer, reader->bytes.data() + reader->offset, count);
  reader->offset += count;
  return static_cast<int>(count);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

std::string errorText(int code) {
  // The bytes are all in memory, so a read that comes up short can only mean the file was cut.
  if (code == D_GIF_ERR_READ_FAILED || code == D_GIF_ERR_EOF_TOO_SOON) return "the data ends early";
  const char* text = GifErrorString(code);
  return text != nullptr ? text : "unknown error";
}

std::string libraryError(const GifFileType* gif) { return errorText(gif->Error); }

// What a graphic control extension says about the image that follows it.
struct FrameControl {
  int disposal = DISPOSAL_UNSPECIFIED;
  int delayMs = 0;
  int transparentIndex = NO_TRANSPARENT_COLOR;
};

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// One image of the stream: its palette indices, already de-interlaced and clipped to the screen.
struct IndexedImage {
  Rect area;  // on the screen, after clipping
  std::vector<std::uint8_t> indices;
  std::vector<Rgba> palette;  // 256 entries, so that any index byte is valid
  int colorCount = 0;         // entries the file defined
  FrameControl control;
};

// Without any colour table the indices are gray levels, the common fallback.
std::vector<Rgba> paletteOf(const ColorMapObject* map, int transparentIndex, int& colorCount) {
  std::vector<Rgba> palette(256, Rgba{0, 0, 0, 255});
  if (map == nullptr) {
    for (int i = 0; i < 256; ++i) palette[i] = Rgba{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 255};
    colorCount = 256;
  } else {
    colorCount = std::clamp(map->ColorCount, 0, 256);
    for (int i = 0; i < colorCount; ++i)
      palette[i] = Rgba{map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue, 255};
  }
  if (transparentIndex >= 0 && transparentIndex < 256) palette[transparentIndex][3] = 0;
  return palette;
}

// Skips a chain of data sub-blocks starting at `at`; the end of the bytes when it is cut short.
std::size_t skipSubBlocks(Bytes bytes, std::size_t at) {
  while (at < bytes.size() && bytes[at] != 0) at += std::size_t{bytes[at]} + 1;
  return at + 1;
}

std::uint16_t littleEndian16(Bytes bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// What walking the stream's blocks finds without decoding any: how many images it holds, and the
// screen as it shows them, grown to the first image as readRecord grows it.
struct Layout {
  Rect screen;
  std::uint64_t images = 0;
};

Layout layoutOf(Bytes bytes) {
  constexpr std::size_t kHeader = 13;
  if (bytes.size() < kHeader) return {};
  Layout layout;
  layout.screen = Rect{0, 0, littleEndian16(bytes, 6), littleEndian16(bytes, 8)};
  const auto tableSize = [](std::uint8_t flags) { return (flags & 0x80) != 0 ? std::size_t{3} << ((flags & 7) + 1) : 0; };
  std::size_t at = kHeader + tableSize(bytes[10]);
  while (at < bytes.size()) {
    const std::uint8_t introducer = bytes[at];
    if (introducer == 0x21) {
      at = skipSubBlocks(bytes, at + 2);
    } else if (introducer == 0x2C) {
      constexpr std::size_t kDescriptor = 10;
      if (bytes.size() - at < kDescriptor) break;
      if (layout.images++ == 0) {
        layout.screen.width =
            std::max(layout.screen.width, littleEndian16(bytes, at + 1) + littleEndian16(bytes, at + 5));
        layout.screen.height =
            std::max(layout.screen.height, littleEndian16(bytes, at + 3) + littleEndian16(bytes, at + 7));
      }
      at = skipSubBlocks(bytes, at + kDescriptor + tableSize(bytes[at + 9]) + 1);
    } else {
      break;
    }
  }
  return layout;
}

// Stored row order of an interlaced image: every 8th row from 0, every 8th from 4, every 4th from 2,
// every 2nd from 1.
std::vector<int> rowOrder(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  constexpr int kStart[] = {0, 4, 2, 1};
  constexpr int kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
  return order;
}

void skipImageData(GifFileType* gif) {
  int codeSize = 0;
  GifByteType* block = nullptr;
  if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) fail(libraryError(gif));
  while (block != nullptr)
    if (DGifGetCodeNext(gif, &block) == GIF_ERROR) fail(libraryError(gif));
}

// Reads the pixel data of the image whose descriptor was just read; `screen` is the canvas it
// lands on.
IndexedImage readImage(GifFileType* gif, const Rect& screen, const FrameControl& control) {
  const GifImageDesc& desc = gif->Image;
  if (desc.Width < 0 || desc.Height < 0) fail("negative frame size");
  IndexedImage image;
  image.control = control;
  image.palette = paletteOf(desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap, control.transparentIndex,
                            image.colorCount);
  if (desc.Width == 0 || desc.Height == 0) {
    skipImageData(gif);
    return image;
  }
  checkPixelLimit(static_cast<std::uint64_t>(desc.Width), static_cast<std::uint64_t>(desc.Height), kFormat);

  const int left = std::clamp(desc.Left, 0, screen.width);
  const int top = std::clamp(desc.Top, 0, screen.height);
  const int right = std::clamp(desc.Left + desc.Width, 0, screen.width);
  const int bottom = std::clamp(desc.Top + desc.Height, 0, screen.height);
  image.area = Rect{left, top, right - left, bottom - top};
  image.indices.assign(static_cast<std::size_t>(image.area.width) * image.area.height, 0);

  std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
  for (const int y : rowOrder(desc.Height, desc.Interlace)) {
    if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) fail(libraryError(gif));
    const int screenY = desc.Top + y;
    if (screenY < top || screenY >= bottom || image.area.width == 0) continue;
    std::memcpy(image.indices.data() + static_cast<std::size_t>(screenY - top) * image.area.width,
                line.data() + (left - desc.Left), static_cast<std::size_t>(image.area.width));
  }
  return image;
}

void readExtension(GifFileType* gif, FrameControl& control, int& loopCount) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) fail(libraryError(gif));
  bool loopApplication = false;
  bool first = true;
  while (block != nullptr) {
    const int length = block[0];
    if (first && code == GRAPHICS_EXT_FUNC_CODE && length == 4) {
      GraphicsControlBlock gcb;
      if (DGifExtensionToGCB(4, block + 1, &gcb) == GIF_OK) {
        control.disposal = gcb.DisposalMode;
        control.delayMs = gcb.DelayTime * 10;
        control.transparentIndex = gcb.TransparentColor;
      }
    } else if (first && code == APPLICATION_EXT_FUNC_CODE && length == 11) {
      loopApplication = std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 || std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0;
    } else if (loopApplication && length >= 3 && block[1] == 1) {
      const int repeats = block[2] | (block[3] << 8);
      // The stored count is repeats after the first play; ours counts plays, 0 for ever.
      loopCount = repeats == 0 ? 0 : repeats + 1;
    }
    first = false;
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) fail(libraryError(gif));
  }
}

void draw(Frame& canvas, const IndexedImage& image) {
  for (int y = 0; y < image.area.height; ++y) {
    const std::uint8_t* indices = image.indices.data() + static_cast<std::size_t>(y) * image.area.width;
    std::uint8_t* out = canvas.row(image.area.top + y) + static_cast<std::size_t>(image.area.left) * 4;
    for (int x = 0; x < image.area.width; ++x, out += 4) {
      if (indices[x] == image.control.transparentIndex) continue;
      std::memcpy(out, image.palette[indices[x]].data(), 4);
    }
  }
}

void clear(Frame& canvas, const Rect& area) {
  for (int y = 0; y < area.height; ++y)
    std::fill_n(canvas.row(area.top + y) + static_cast<std::size_t>(area.left) * 4, static_cast<std::size_t>(area.width) * 4,
                std::uint8_t{0});
}

// A lone image that covers the whole screen keeps its palette; everything else is composited.
Frame indexedFrame(IndexedImage image) {
  const auto used = std::max_element(image.indices.begin(), image.indices.end());
  const int entries = std::max(image.colorCount, used == image.indices.end() ? 0 : *used + 1);
  Frame frame;
  frame.width = image.area.width;
  frame.height = image.area.height;
  frame.format = PixelFormat::Indexed8;
  frame.pixels = std::move(image.indices);
  frame.palette.assign(image.palette.begin(), image.palette.begin() + std::max(entries, 1));
  frame.delayMs = image.control.delayMs;
  return frame;
}

// Plays the stream the way viewers do: each image is drawn onto the canvas, the canvas is one
// frame, then the image's disposal is applied. Delays are kept as stored; browsers show 0 and 10 ms
// as 100 ms, which is a display choice, not data.
class Player {
 public:
  Player(Rect screen, FrameBudget budget, std::uint64_t expectedImages)
      : screen_(screen), budget_(budget), several_(expectedImages > 1) {
    if (budget_ == FrameBudget::wholeFile && several_)
      checkDecodedBudget(expectedImages + 1, screen.width, screen.height, PixelFormat::Rgba8, kFormat);
  }

  // The frames that the image completes go to `shown`: none while a first image may turn out to
  // be the only one, two when the second one shows that it is not. The walk of the blocks already
  // tells of a second image, so the first frame of an animation is shown without reading another.
  void add(IndexedImage image, std::deque<Frame>& shown) {
    if (!several_ && !started_ && !pending_ && image.area == screen_) {
      pending_ = std::move(image);
      return;
    }
    if (!started_) {
      canvas_ = Frame::allocate(screen_.width, screen_.height, PixelFormat::Rgba8);
      started_ = true;
    }
    if (pending_) play(*std::exchange(pending_, std::nullopt), shown);
    play(image, shown);
  }

  // The lone full-screen image, kept with its palette, once the stream has ended without another.
  std::optional<Frame> finish() {
    if (!pending_) return std::nullopt;
    return indexedFrame(std::move(*std::exchange(pending_, std::nullopt)));
  }

 private:
  void play(const IndexedImage& image, std::deque<Frame>& shown) {
    // The canvas and the new frame come on top of the frames held so far.
    const std::uint64_t held = budget_ == FrameBudget::wholeFile ? played_ : 0;
    checkDecodedBudget(held + 2, screen_.width, screen_.height, PixelFormat::Rgba8, kFormat);
    std::optional<Frame> before;
    if (image.control.disposal == DISPOSE_PREVIOUS) before = canvas_;
    draw(canvas_, image);
    Frame frame = canvas_;
    frame.delayMs = image.control.delayMs;
    shown.push_back(std::move(frame));
    ++played_;
    if (image.control.disposal == DISPOSE_BACKGROUND) clear(canvas_, image.area);
    if (before) canvas_ = std::move(*before);
  }

  Rect screen_;
  FrameBudget budget_;
  bool several_;
  bool started_ = false;
  std::optional<IndexedImage> pending_;  // a first image that may turn out to be the only one
  Frame canvas_;
  std::uint64_t played_ = 0;
};

class GifFrames final : public FrameSource {
 public:
  GifFrames(Bytes bytes, FrameBudget budget) : reader_{bytes}, budget_(budget) {
    int error = 0;
    gif_.reset(DGifOpen(&reader_, readFromMemory, &error));
    if (!gif_) {
      fail(errorText(error));
    }
    screen_ = Rect{0, 0, gif_->SWidth, gif_->SHeight};
  }

  std::optional<Frame> next() override {
    while (shown_.empty() && !ended_) readRecord();
    if (shown_.empty()) {
      if (!player_) return std::nullopt;
      std::optional<Frame> lone = player_->finish();
      if (lone) loopCount_ = 0;  // a still picture, not an animation that plays once
      return lone;
    }
    Frame frame = std::move(shown_.front());
    shown_.pop_front();
    return frame;
  }

  Image header() const override {
    Image image;
    image.loopCount = loopCount_;
    return image;
  }

 private:
  void readRecord() {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    bool recordBegun = false;
    try {
      if (DGifGetRecordType(gif_.get(), &record) == GIF_ERROR) fail(libraryError(gif_.get()));
      recordBegun = true;
      switch (record) {
        case IMAGE_DESC_RECORD_TYPE: {
          if (DGifGetImageDesc(gif_.get()) == GIF_ERROR) fail(libraryError(gif_.get()));
          if (!player_) {
            // Viewers grow a screen that is too small for its first image rather than cut it.
            const GifImageDesc& desc = gif_->Image;
            screen_.width = std::max(screen_.width, desc.Left + desc.Width);
            screen_.height = std::max(screen_.height, desc.Top + desc.Height);
            checkPixelLimit(static_cast<std::uint64_t>(std::max(screen_.width, 0)),
                            static_cast<std::uint64_t>(std::max(screen_.height, 0)), kFormat);
            player_.emplace(screen_, budget_, layoutOf(reader_.bytes).images);
          }
          IndexedImage image = readImage(gif_.get(), screen_, control_);
          player_->add(std::move(image), shown_);
          ++images_;
          control_ = FrameControl{};
          break;
        }
        case EXTENSION_RECORD_TYPE:
          readExtension(gif_.get(), control_, loopCount_);
          break;
        case TERMINATE_RECORD_TYPE:
          ended_ = true;
          break;
        default:
          fail("unknown record");
      }
    } catch (const DamagedGif&) {
      // Files that end, or turn to junk, between records after complete frames are common in the
      // wild and lose nothing; one cut inside a frame or its extensions has lost a frame.
      if (images_ == 0 || recordBegun) throw;
      ended_ = true;
    }
  }

  MemoryReader reader_;
  FrameBudget budget_;
  GifHandle gif_;
  Rect screen_;
  std::optional<Player> player_;
  std::deque<Frame> shown_;
  FrameControl control_;
  int loopCount_ = 1;  // without a looping extension an animation plays once
  bool ended_ = false;
  int images_ = 0;
};

}  // namespace

bool sniffGif(Bytes bytes) { return startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a"); }

std::unique_ptr<FrameSource> gifFrames(Bytes bytes, FrameBudget budget) {
  return std::make_unique<GifFrames>(bytes, budget);
}

std::optional<Extent> extentGif(Bytes bytes) {
  const Layout layout = layoutOf(bytes);
  if (layout.images == 0) return std::nullopt;
  return Extent{{layout.screen.width, layout.screen.height}, layout.images};
}

std::optional<Image> decodeGif(Bytes bytes) {
  GifFrames frames(bytes, FrameBudget::wholeFile);
  Image image;
  while (std::optional<Frame> frame = frames.next()) image.frames.push_back(std::move(*frame));
  if (image.frames.empty()) return std::nullopt;
  image.loopCount = frames.header().loopCount;
  return image;
}

}  // namespace imaging::codecs
