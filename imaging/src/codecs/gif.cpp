#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "codecs/bytes.h"
#include "codecs/decoders.h"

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

std::string libraryError(const GifFileType* gif) {
  const char* text = GifErrorString(gif->Error);
  return text != nullptr ? text : "unknown error";
}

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

// The number of images in the stream, found by walking its blocks without decoding, so that the
// budget of a long animation is refused before the first frame is allocated.
std::uint64_t countImages(Bytes bytes) {
  constexpr std::size_t kHeader = 13;
  if (bytes.size() < kHeader) return 0;
  const auto tableSize = [](std::uint8_t flags) { return (flags & 0x80) != 0 ? std::size_t{3} << ((flags & 7) + 1) : 0; };
  std::size_t at = kHeader + tableSize(bytes[10]);
  std::uint64_t images = 0;
  while (at < bytes.size()) {
    const std::uint8_t introducer = bytes[at];
    if (introducer == 0x21) {
      at = skipSubBlocks(bytes, at + 2);
    } else if (introducer == 0x2C) {
      constexpr std::size_t kDescriptor = 10;
      if (bytes.size() - at < kDescriptor) break;
      ++images;
      at = skipSubBlocks(bytes, at + kDescriptor + tableSize(bytes[at + 9]) + 1);
    } else {
      break;
    }
  }
  return images;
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
Image indexedImage(IndexedImage image) {
  const auto used = std::max_element(image.indices.begin(), image.indices.end());
  const int entries = std::max(image.colorCount, used == image.indices.end() ? 0 : *used + 1);
  Frame frame;
  frame.width = image.area.width;
  frame.height = image.area.height;
  frame.format = PixelFormat::Indexed8;
  frame.pixels = std::move(image.indices);
  frame.palette.assign(image.palette.begin(), image.palette.begin() + std::max(entries, 1));
  frame.delayMs = image.control.delayMs;
  Image result;
  result.frames.push_back(std::move(frame));
  return result;
}

// Plays the stream the way viewers do: each image is drawn onto the canvas, the canvas is one
// frame, then the image's disposal is applied. Delays are kept as stored; browsers show 0 and 10 ms
// as 100 ms, which is a display choice, not data.
class Player {
 public:
  Player(Rect screen, std::uint64_t expectedImages) : screen_(screen) {
    if (expectedImages > 1) checkDecodedBudget(expectedImages + 1, screen.width, screen.height, PixelFormat::Rgba8, kFormat);
  }

  void add(IndexedImage image) {
    if (!started_ && !pending_ && image.area == screen_) {
      pending_ = std::move(image);
      return;
    }
    if (!started_) {
      canvas_ = Frame::allocate(screen_.width, screen_.height, PixelFormat::Rgba8);
      started_ = true;
    }
    if (pending_) play(*std::exchange(pending_, std::nullopt));
    play(image);
  }

  std::optional<Image> finish(int loopCount) {
    if (pending_) return indexedImage(std::move(*pending_));
    if (!started_) return std::nullopt;
    image_.loopCount = loopCount;
    return std::move(image_);
  }

 private:
  void play(const IndexedImage& image) {
    // The canvas and the new frame come on top of the frames so far.
    checkDecodedBudget(image_.frames.size() + 2, screen_.width, screen_.height, PixelFormat::Rgba8, kFormat);
    std::optional<Frame> before;
    if (image.control.disposal == DISPOSE_PREVIOUS) before = canvas_;
    draw(canvas_, image);
    Frame frame = canvas_;
    frame.delayMs = image.control.delayMs;
    image_.frames.push_back(std::move(frame));
    if (image.control.disposal == DISPOSE_BACKGROUND) clear(canvas_, image.area);
    if (before) canvas_ = std::move(*before);
  }

  Rect screen_;
  bool started_ = false;
  std::optional<IndexedImage> pending_;  // a first image that may turn out to be the only one
  Frame canvas_;
  Image image_;
};

}  // namespace

bool sniffGif(Bytes bytes) { return startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a"); }

std::optional<Image> decodeGif(Bytes bytes) {
  MemoryReader reader{bytes};
  int error = 0;
  GifHandle gif(DGifOpen(&reader, readFromMemory, &error));
  if (!gif) {
    const char* text = GifErrorString(error);
    fail(text != nullptr ? text : "cannot read the header");
  }

  std::optional<Player> player;
  Rect screen{0, 0, gif->SWidth, gif->SHeight};
  FrameControl control;
  int loopCount = 1;  // without a looping extension an animation plays once
  bool ended = false;
  int images = 0;
  while (!ended) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    try {
      if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) fail(libraryError(gif.get()));
      switch (record) {
        case IMAGE_DESC_RECORD_TYPE: {
          if (DGifGetImageDesc(gif.get()) == GIF_ERROR) fail(libraryError(gif.get()));
          if (!player) {
            // Viewers grow a screen that is too small for its first image rather than cut it.
            const GifImageDesc& desc = gif->Image;
            screen.width = std::max(screen.width, desc.Left + desc.Width);
            screen.height = std::max(screen.height, desc.Top + desc.Height);
            checkPixelLimit(static_cast<std::uint64_t>(std::max(screen.width, 0)),
                            static_cast<std::uint64_t>(std::max(screen.height, 0)), kFormat);
            player.emplace(screen, countImages(bytes));
          }
          IndexedImage image = readImage(gif.get(), screen, control);
          player->add(std::move(image));
          ++images;
          control = FrameControl{};
          break;
        }
        case EXTENSION_RECORD_TYPE:
          readExtension(gif.get(), control, loopCount);
          break;
        case TERMINATE_RECORD_TYPE:
          ended = true;
          break;
        default:
          fail("unknown record");
      }
    } catch (const DamagedGif&) {
      // A damaged tail after complete frames is common in the wild; keep what was whole.
      if (images == 0) throw;
      break;
    }
  }
  if (!player) return std::nullopt;
  return player->finish(loopCount);
}

}  // namespace imaging::codecs
