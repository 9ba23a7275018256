#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include <png.h>

#include "codecs/bytes.h"
#include "codecs/decoders.h"
#include "codecs/exif_payload.h"
#include "codecs/frame_source.h"
#include "codecs/png.h"
#include "exif.h"
#include "pixel_convert.h"
#include "png_chunks.h"

namespace imaging::codecs {

namespace {

constexpr std::size_t kSignatureSize = 8;

// ---- one still picture through libpng ----------------------------------------------------------

struct Reader {
  Bytes bytes;  // the whole file, or its start when the rest comes from `source`
  std::size_t offset = 0;
  ByteSource* source = nullptr;
  std::exception_ptr sourceFailure;
  char message[200] = "";
};

void readBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  const std::size_t held = std::min(count, reader->bytes.size() - reader->offset);
  if (held > 0) std::memcpy(out, reader->bytes.data() + reader->offset, held);
  reader->offset += held;
  std::size_t read = held;
  if (read < count && reader->source != nullptr) {
    // libpng leaves by longjmp, which must not cross a catch block.
    try {
      read += reader->source->read(out + read, count - read);
    } catch (...) {
      reader->sourceFailure = std::current_exception();
    }
    if (reader->sourceFailure) png_error(png, "the file cannot be read");
  }
  if (read < count) png_error(png, "file is truncated");
}

void onError(png_structp png, png_const_charp message) {
  auto* reader = static_cast<Reader*>(png_get_error_ptr(png));
  std::snprintf(reader->message, sizeof reader->message, "%s", message);
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// What libpng is asked to deliver, decided from the header.
struct Output {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  PixelFormat format = PixelFormat::Rgba8;
};

constexpr png_alloc_size_t kMaxAncillaryChunkBytes = 32u << 20;

// The chunk size limit below does not stop libpng from allocating a text chunk at its declared
// length (up to 2 GiB, zeroed) before finding that the file ends, so no allocation of libpng's may
// pass 64 MiB: far above any real chunk, and the row of a picture 8 million pixels wide. A refused
// ancillary chunk is skipped; a refused row fails the file.
constexpr png_alloc_size_t kMostBytesAllocated = png_alloc_size_t{64} << 20;

png_voidp allocateLimited(png_structp, png_alloc_size_t size) {
  return size > kMostBytesAllocated ? nullptr : std::malloc(size);
}

void freeAllocated(png_structp, png_voidp pointer) { std::free(pointer); }

// The libpng calls, kept free of C++ objects with destructors so that libpng's longjmp skips
// nothing. Each returns false with reader.message set when libpng gave up.
bool readInfo(png_structp png, png_infop info, Output& output) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);  // our own pixel limit applies instead
  // libpng allocates an ancillary chunk at its declared length before reading it; a damaged length
  // would otherwise cost gigabytes. Real text and ICC chunks stay far below this.
  png_set_chunk_malloc_max(png, kMaxAncillaryChunkBytes);
  png_set_benign_errors(png, 1);
  png_read_info(png, info);
  int bitDepth = 0;
  int colourType = 0;
  png_get_IHDR(png, info, &output.width, &output.height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    if (bitDepth < 8) png_set_packing(png);
    output.format = PixelFormat::Indexed8;
  } else if (bitDepth == 16 && colourType == PNG_COLOR_TYPE_GRAY && !transparency) {
    output.format = PixelFormat::Gray16;
  } else if (bitDepth == 16) {
    png_set_gray_to_rgb(png);
    png_set_tRNS_to_alpha(png);
    png_set_add_alpha(png, 0xffff, PNG_FILLER_AFTER);
    output.format = PixelFormat::Rgba16;
  } else if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_tRNS_to_alpha(png);
    output.format = colourType == PNG_COLOR_TYPE_GRAY_ALPHA || transparency ? PixelFormat::GrayAlpha8 : PixelFormat::Gray8;
  } else {
    png_set_tRNS_to_alpha(png);
    output.format = colourType == PNG_COLOR_TYPE_RGB_ALPHA || transparency ? PixelFormat::Rgba8 : PixelFormat::Rgb8;
  }
  if (bitDepth == 16 && std::endian::native == std::endian::little) png_set_swap(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

bool readPixels(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

bool readOneRow(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_row(png, row, nullptr);
  return true;
}

struct PngHandles {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngHandles() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
         static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}

}  // namespace

struct PngReader::State {
  std::vector<std::uint8_t> start;
  Reader reader;
  PngHandles handles;
  Output output;
};

PngReader::PngReader(Bytes bytes) : state_(std::make_unique<State>()) {
  state_->reader.bytes = bytes;
  readHeader();
}

PngReader::PngReader(ByteSource& source, Bytes start) : state_(std::make_unique<State>()) {
  state_->start.assign(start.begin(), start.end());
  state_->reader.bytes = state_->start;
  state_->reader.source = &source;
  readHeader();
}

void PngReader::readHeader() {
  PngHandles& handles = state_->handles;
  handles.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &state_->reader, onError, onWarning, nullptr,
                                         allocateLimited, freeAllocated);
  if (handles.png == nullptr) throw std::bad_alloc();
  handles.info = png_create_info_struct(handles.png);
  if (handles.info == nullptr) throw std::bad_alloc();
  png_set_read_fn(handles.png, &state_->reader, readBytes);

  Output& output = state_->output;
  if (!readInfo(handles.png, handles.info, output)) fail();
  checkPixelLimit(output.width, output.height, "PNG");
  if (png_get_rowbytes(handles.png, handles.info) !=
      static_cast<std::size_t>(output.width) * bytesPerPixel(output.format))
    throw DecodeError("invalid PNG: unexpected row layout");
}

PngReader::~PngReader() = default;

Size PngReader::size() const {
  return {static_cast<int>(state_->output.width), static_cast<int>(state_->output.height)};
}

PixelFormat PngReader::format() const { return state_->output.format; }

std::vector<Rgba> PngReader::palette() const {
  std::vector<Rgba> palette;
  png_colorp colours = nullptr;
  int colourCount = 0;
  png_get_PLTE(state_->handles.png, state_->handles.info, &colours, &colourCount);
  png_bytep alphas = nullptr;
  int alphaCount = 0;
  png_get_tRNS(state_->handles.png, state_->handles.info, &alphas, &alphaCount, nullptr);
  for (int i = 0; i < colourCount; ++i)
    palette.push_back({colours[i].red, colours[i].green, colours[i].blue,
                       static_cast<std::uint8_t>(i < alphaCount ? alphas[i] : 255)});
  return palette;
}

bool PngReader::interlaced() const {
  return png_get_interlace_type(state_->handles.png, state_->handles.info) != PNG_INTERLACE_NONE;
}

bool PngReader::animated() const {
  const Bytes bytes = state_->reader.bytes;
  // A file read as it decodes holds only its start: where the pixel data begins beyond it, an
  // animation chunk may come first.
  const bool whole = state_->reader.source == nullptr;
  for (std::size_t at = kSignatureSize; at <= bytes.size() && bytes.size() - at >= 12;) {
    const std::uint32_t length = bigEndian32(&bytes[at]);
    const std::string_view type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
    if (type == "acTL") return true;
    if (type == "IDAT") return false;
    if (length > bytes.size() - at - 12) return !whole;
    at += 12 + length;
  }
  return !whole;
}

std::vector<std::uint8_t> PngReader::exif() const {
  std::vector<std::uint8_t> exif;
  png_bytep data = nullptr;
  png_uint_32 size = 0;
  if (png_get_eXIf_1(state_->handles.png, state_->handles.info, &size, &data) != 0) exif.assign(data, data + size);
  dropExifPrefix(exif);
  return exif;
}

std::vector<std::uint8_t> PngReader::icc() const {
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profileSize = 0;
  if (png_get_iCCP(state_->handles.png, state_->handles.info, &name, &compression, &profile, &profileSize) == 0)
    return {};
  return {profile, profile + profileSize};
}

void PngReader::readRow(std::uint8_t* destination) {
  if (!readOneRow(state_->handles.png, destination)) fail();
}

void PngReader::readImage(std::uint8_t** rows) {
  if (!readPixels(state_->handles.png, rows)) fail();
}

void PngReader::fail() const {
  if (state_->reader.sourceFailure) std::rethrow_exception(state_->reader.sourceFailure);
  throw DecodeError(std::string("invalid PNG: ") + state_->reader.message);
}

namespace {

Image decodeStill(Bytes bytes) {
  PngReader reader(bytes);
  const Size size = reader.size();
  Frame frame = Frame::allocate(size.width, size.height, reader.format());
  if (frame.format == PixelFormat::Indexed8) frame.palette = reader.palette();
  std::vector<std::uint8_t*> rows(static_cast<std::size_t>(size.height));
  for (int y = 0; y < size.height; ++y) rows[static_cast<std::size_t>(y)] = frame.row(y);
  reader.readImage(rows.data());

  Image image;
  image.icc = reader.icc();
  image.exif = reader.exif();
  image.frames.push_back(std::move(frame));
  return image;
}

// ---- the chunk list and animation -------------------------------------------------------------

std::uint16_t bigEndian16(const std::uint8_t* bytes) { return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]); }

struct Chunk {
  std::string_view type;
  Bytes data;
};

// The chunks up to IEND or the end of the bytes; a chunk cut short ends the list. The bytes may be
// shorter than a signature: a BMP's embedded PNG is probed wherever its header says it starts.
std::vector<Chunk> chunksOf(Bytes bytes) {
  std::vector<Chunk> chunks;
  for (std::size_t at = kSignatureSize; at <= bytes.size() && bytes.size() - at >= 12;) {
    const std::uint32_t length = bigEndian32(&bytes[at]);
    if (length > bytes.size() - at - 12) break;
    const Chunk chunk{std::string_view(reinterpret_cast<const char*>(&bytes[at + 4]), 4), bytes.subspan(at + 8, length)};
    chunks.push_back(chunk);
    if (chunk.type == "IEND") break;
    at += 12 + length;
  }
  return chunks;
}

struct FrameControl {
  std::uint32_t width = 0, height = 0, x = 0, y = 0;
  int delayMs = 0;
  std::uint8_t dispose = 0;
  std::uint8_t blend = 0;
  std::vector<std::uint8_t> data;  // the frame's zlib stream, fdAT sequence numbers removed
  bool usesDefaultImage = false;
};

enum Dispose : std::uint8_t { kDisposeNone = 0, kDisposeBackground = 1, kDisposePrevious = 2 };
enum Blend : std::uint8_t { kBlendSource = 0, kBlendOver = 1 };

struct Animation {
  std::vector<FrameControl> frames;
  int loopCount = 0;
};

// The animation the chunks describe, or nothing when they describe none or an invalid one: the
// file is then shown as its still image, as readers without animation support would.
std::optional<Animation> animationOf(const std::vector<Chunk>& chunks, std::uint32_t canvasWidth,
                                     std::uint32_t canvasHeight) {
  Animation animation;
  std::optional<std::uint32_t> declaredFrames;
  bool seenImageData = false;
  for (const Chunk& chunk : chunks) {
    if (chunk.type == "acTL") {
      if (declaredFrames || seenImageData || chunk.data.size() != 8) return std::nullopt;
      declaredFrames = bigEndian32(chunk.data.data());
      animation.loopCount = static_cast<int>(std::min<std::uint32_t>(bigEndian32(chunk.data.data() + 4), 0x7fffffff));
    } else if (chunk.type == "fcTL") {
      if (chunk.data.size() != 26) return std::nullopt;
      const std::uint8_t* field = chunk.data.data();
      FrameControl frame;
      frame.width = bigEndian32(field + 4);
      frame.height = bigEndian32(field + 8);
      frame.x = bigEndian32(field + 12);
      frame.y = bigEndian32(field + 16);
      const std::uint32_t numerator = bigEndian16(field + 20);
      const std::uint32_t denominator = bigEndian16(field + 22) == 0 ? 100 : bigEndian16(field + 22);
      frame.delayMs = static_cast<int>(numerator * 1000 / denominator);
      frame.dispose = field[24];
      frame.blend = field[25];
      if (frame.width == 0 || frame.height == 0 || frame.x > canvasWidth || frame.width > canvasWidth - frame.x ||
          frame.y > canvasHeight || frame.height > canvasHeight - frame.y || frame.dispose > kDisposePrevious ||
          frame.blend > kBlendOver)
        return std::nullopt;
      frame.usesDefaultImage = !seenImageData;
      animation.frames.push_back(std::move(frame));
    } else if (chunk.type == "IDAT") {
      seenImageData = true;
      if (!animation.frames.empty() && animation.frames.back().usesDefaultImage)
        animation.frames.back().data.insert(animation.frames.back().data.end(), chunk.data.begin(), chunk.data.end());
    } else if (chunk.type == "fdAT") {
      if (animation.frames.empty() || animation.frames.back().usesDefaultImage || chunk.data.size() < 4)
        return std::nullopt;
      animation.frames.back().data.insert(animation.frames.back().data.end(), chunk.data.begin() + 4, chunk.data.end());
    }
  }
  if (!declaredFrames || *declaredFrames == 0 || animation.frames.empty()) return std::nullopt;
  if (animation.frames.size() > *declaredFrames) animation.frames.resize(*declaredFrames);
  const FrameControl& first = animation.frames.front();
  if (first.usesDefaultImage && (first.x != 0 || first.y != 0 || first.width != canvasWidth || first.height != canvasHeight))
    return std::nullopt;
  return animation;
}

// One frame's data as a PNG of its own, with the header and palette of the file, so that libpng
// decodes it like any still picture.
std::vector<std::uint8_t> framePng(const std::vector<Chunk>& chunks, const FrameControl& frame) {
  std::vector<std::uint8_t> out(kSignatureSize);
  std::memcpy(out.data(), "\x89PNG\r\n\x1a\n", kSignatureSize);
  for (const Chunk& chunk : chunks) {
    if (chunk.type == "IHDR") {
      std::vector<std::uint8_t> header(chunk.data.begin(), chunk.data.end());
      if (header.size() < 8) throw DecodeError("invalid PNG: short header");
      header.erase(header.begin(), header.begin() + 8);
      std::vector<std::uint8_t> sized;
      putU32(sized, frame.width);
      putU32(sized, frame.height);
      sized.insert(sized.end(), header.begin(), header.end());
      appendPngChunk(out, "IHDR", sized);
    } else if (chunk.type == "PLTE" || chunk.type == "tRNS") {
      appendPngChunk(out, chunk.type, chunk.data);
    }
  }
  appendPngChunk(out, "IDAT", frame.data);
  appendPngChunk(out, "IEND", {});
  return out;
}

void fillRegion(Frame& canvas, const FrameControl& area, const Frame* from) {
  for (std::uint32_t y = 0; y < area.height; ++y) {
    const std::size_t offset = static_cast<std::size_t>(area.x) * 4;
    std::uint8_t* row = canvas.row(static_cast<int>(area.y + y)) + offset;
    if (from != nullptr)
      std::memcpy(row, from->row(static_cast<int>(area.y + y)) + offset, static_cast<std::size_t>(area.width) * 4);
    else
      std::memset(row, 0, static_cast<std::size_t>(area.width) * 4);
  }
}

void blendOver(std::uint8_t* destination, const std::uint8_t* source) {
  const unsigned alpha = source[3];
  if (alpha == 255) {
    std::memcpy(destination, source, 4);
    return;
  }
  if (alpha == 0) return;
  const unsigned below = destination[3] * (255 - alpha) / 255;
  const unsigned outAlpha = alpha + below;
  for (int c = 0; c < 3; ++c)
    destination[c] = static_cast<std::uint8_t>((source[c] * alpha + destination[c] * below + outAlpha / 2) / outAlpha);
  destination[3] = static_cast<std::uint8_t>(outAlpha);
}

void drawFrame(Frame& canvas, const Frame& picture, const FrameControl& control) {
  for (std::uint32_t y = 0; y < control.height; ++y) {
    std::uint8_t* out = canvas.row(static_cast<int>(control.y + y)) + static_cast<std::size_t>(control.x) * 4;
    const std::uint8_t* in = picture.row(static_cast<int>(y));
    if (control.blend == kBlendSource) {
      std::memcpy(out, in, static_cast<std::size_t>(control.width) * 4);
      continue;
    }
    for (std::uint32_t x = 0; x < control.width; ++x) blendOver(out + 4 * x, in + 4 * x);
  }
}

// Decodes the frames in turn, each one a PNG of its own, and composites them onto the canvas.
class ApngFrames final : public FrameSource {
 public:
  ApngFrames(std::vector<Chunk> chunks, Animation animation, Image still, FrameBudget budget)
      : chunks_(std::move(chunks)), animation_(std::move(animation)), still_(std::move(still)) {
    checkDecodedBudget(budget == FrameBudget::wholeFile ? animation_.frames.size() : 1, still_.width(),
                       still_.height(), PixelFormat::Rgba8, "PNG");
    header_.icc = std::move(still_.icc);
    header_.exif = std::move(still_.exif);
    orientation_ = exifOrientation(header_.exif);
    removeExifOrientation(header_.exif);
    header_.loopCount = animation_.loopCount;
    const bool defaultImageShown = std::any_of(animation_.frames.begin(), animation_.frames.end(),
                                               [](const FrameControl& frame) { return frame.usesDefaultImage; });
    canvas_ = Frame::allocate(still_.width(), still_.height(), PixelFormat::Rgba8);
    if (!defaultImageShown) still_.frames.clear();
  }

  std::optional<Frame> next() override {
    if (index_ == animation_.frames.size()) return std::nullopt;
    const FrameControl& control = animation_.frames[index_];
    Frame decoded = control.usesDefaultImage ? std::move(still_.frames.front())
                                             : decodeStill(framePng(chunks_, control)).frames.front();
    if (decoded.width != static_cast<int>(control.width) || decoded.height != static_cast<int>(control.height))
      throw DecodeError("invalid PNG: frame size differs from its control chunk");
    const Frame picture = toEightBit(decoded, PixelFormat::Rgba8);
    const bool restorePrevious = control.dispose == kDisposePrevious && index_ > 0;
    const Frame previous = restorePrevious ? canvas_ : Frame{};
    drawFrame(canvas_, picture, control);
    Frame shown = canvas_;
    shown.delayMs = control.delayMs;
    if (restorePrevious)
      fillRegion(canvas_, control, &previous);
    else if (control.dispose != kDisposeNone)
      fillRegion(canvas_, control, nullptr);
    ++index_;
    if (orientation_ == 1) return shown;
    return orientFrame(shown, orientation_);
  }

  Image header() const override { return header_; }

 private:
  std::vector<Chunk> chunks_;
  Animation animation_;
  Image still_;
  Image header_;
  int orientation_ = 1;
  Frame canvas_;
  std::size_t index_ = 0;
};

// The canvas size that the header declares, or nothing when there is no readable header.
std::optional<Size> canvasOf(const std::vector<Chunk>& chunks) {
  if (chunks.empty() || chunks.front().type != "IHDR" || chunks.front().data.size() < 8) return std::nullopt;
  const std::uint32_t width = bigEndian32(chunks.front().data.data());
  const std::uint32_t height = bigEndian32(chunks.front().data.data() + 4);
  constexpr std::uint32_t kLargest = 0x7fffffff;  // the format's own limit
  if (width == 0 || height == 0 || width > kLargest || height > kLargest) return std::nullopt;
  return Size{static_cast<int>(width), static_cast<int>(height)};
}

}  // namespace

bool sniffPng(Bytes bytes) { return startsWith(bytes, "\x89PNG\r\n\x1a\n"); }

// 16-bit files stay 16-bit (Gray16, or Rgba16 for anything with colour or alpha); palette files
// stay palette-indexed. Animated files become RGBA8 frames, each composited onto the canvas.
// Pictures come out upright by their EXIF orientation, as for JPEG.
std::optional<Image> decodePng(Bytes bytes) {
  Image still = decodeStill(bytes);
  std::vector<Chunk> chunks = chunksOf(bytes);
  std::optional<Animation> animation =
      animationOf(chunks, static_cast<std::uint32_t>(still.width()), static_cast<std::uint32_t>(still.height()));
  if (!animation) {
    applyExifOrientation(still);
    return still;
  }
  ApngFrames frames(std::move(chunks), std::move(*animation), std::move(still), FrameBudget::wholeFile);
  Image image = frames.header();
  while (std::optional<Frame> frame = frames.next()) image.frames.push_back(std::move(*frame));
  return image;
}

// Only the chunk list is read to tell an animation from a still picture, so a still one is not
// decoded twice.
std::unique_ptr<FrameSource> apngFrames(Bytes bytes, FrameBudget budget) {
  std::vector<Chunk> chunks = chunksOf(bytes);
  const std::optional<Size> canvas = canvasOf(chunks);
  if (!canvas) return nullptr;
  std::optional<Animation> animation =
      animationOf(chunks, static_cast<std::uint32_t>(canvas->width), static_cast<std::uint32_t>(canvas->height));
  if (!animation) return nullptr;
  Image still = decodeStill(bytes);
  if (still.width() != canvas->width || still.height() != canvas->height) return nullptr;
  return std::make_unique<ApngFrames>(std::move(chunks), std::move(*animation), std::move(still), budget);
}

// The frames are those an animation control chunk declares and the frame control chunks describe,
// as the decode takes them; a file whose animation is invalid shows its still picture.
std::optional<Extent> extentPng(Bytes bytes) {
  const std::optional<Size> size = probePng(bytes);
  if (!size) return std::nullopt;
  const std::vector<Chunk> chunks = chunksOf(bytes);
  const Size canvas = *canvasOf(chunks);
  const std::optional<Animation> animation =
      animationOf(chunks, static_cast<std::uint32_t>(canvas.width), static_cast<std::uint32_t>(canvas.height));
  return Extent{*size, animation ? animation->frames.size() : 1};
}

// An eXIf chunk may stand anywhere before the pixel data, so the size is known only once the head
// reaches IDAT. The decoder reads no eXIf after it either.
std::optional<Size> probePng(Bytes head) {
  const std::vector<Chunk> chunks = chunksOf(head);
  const std::optional<Size> canvas = canvasOf(chunks);
  if (!canvas) return std::nullopt;
  int orientation = 1;
  for (const Chunk& chunk : chunks) {
    if (chunk.type == "IDAT") return orientedSize(*canvas, orientation);
    if (chunk.type == "eXIf") {
      std::vector<std::uint8_t> exif(chunk.data.begin(), chunk.data.end());
      dropExifPrefix(exif);
      orientation = exifOrientation(exif);
    }
  }
  return std::nullopt;
}

}  // namespace imaging::codecs
