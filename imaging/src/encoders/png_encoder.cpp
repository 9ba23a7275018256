#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string>

#include <libdeflate.h>

#include "encoders/frame_sink.h"
#include "imaging/encode.h"
#include "pixel_convert.h"
#include "png_chunks.h"

namespace imaging {

namespace {

// libdeflate's level 7 writes the photos of our PNG benchmark each smaller than zlib's level 6 did,
// in about half its time; level 6 is faster still but left some files larger.
constexpr int kCompressionLevel = 7;
constexpr std::size_t kMaxChunkData = 256 * 1024;

enum ColourType : std::uint8_t { kGray = 0, kRgb = 2, kPalette = 3, kGrayAlpha = 4, kRgba = 6 };

// How every frame of the file is stored: one colour type and depth for all of them.
struct Layout {
  PixelFormat format = PixelFormat::Rgba8;
  std::uint8_t colourType = kRgba;
  std::uint8_t bitDepth = 8;
};

Layout layoutFor(PixelFormat format) {
  switch (format) {
    case PixelFormat::Gray8: return {format, kGray, 8};
    case PixelFormat::GrayAlpha8: return {format, kGrayAlpha, 8};
    case PixelFormat::Rgb8: return {format, kRgb, 8};
    case PixelFormat::Indexed8: return {format, kPalette, 8};
    case PixelFormat::Gray16: return {format, kGray, 16};
    case PixelFormat::Rgba16: return {format, kRgba, 16};
    default: return {PixelFormat::Rgba8, kRgba, 8};
  }
}

// Frames keep their own format when they all share it (palette frames also their palette);
// otherwise all become the 8-bit format that loses neither colour nor alpha of any frame.
Layout chooseLayout(const Image& image) {
  const Frame& first = image.frames.front();
  const bool uniform = std::all_of(image.frames.begin(), image.frames.end(), [&](const Frame& frame) {
    return frame.format == first.format && (frame.format != PixelFormat::Indexed8 || frame.palette == first.palette);
  });
  // A palette file whose indices point past its palette would be invalid, so such frames are converted.
  const bool paletteFits = first.format != PixelFormat::Indexed8 ||
                           (!first.palette.empty() && first.palette.size() <= 256 &&
                            std::all_of(image.frames.begin(), image.frames.end(), [&](const Frame& frame) {
                              return std::all_of(frame.pixels.begin(), frame.pixels.end(),
                                                 [&](std::uint8_t index) { return index < first.palette.size(); });
                            }));
  if (uniform && paletteFits && first.format != PixelFormat::RgbaF32) return layoutFor(first.format);
  bool colour = false;
  bool alpha = false;
  for (const Frame& frame : image.frames) {
    const PixelFormat format = eightBitFormatFor(frame);
    colour = colour || format == PixelFormat::Rgb8 || format == PixelFormat::Rgba8;
    alpha = alpha || hasAlpha(format);
  }
  if (colour) return layoutFor(alpha ? PixelFormat::Rgba8 : PixelFormat::Rgb8);
  return layoutFor(alpha ? PixelFormat::GrayAlpha8 : PixelFormat::Gray8);
}

void putU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

class PngWriter {
 public:
  PngWriter() {
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    bytes_.assign(std::begin(kSignature), std::end(kSignature));
  }

  void chunk(const char (&type)[5], std::span<const std::uint8_t> data) { appendPngChunk(bytes_, {type, 4}, data); }

  // Replaces the data of the chunk that starts at `at` with as many other bytes.
  void rewriteChunk(std::size_t at, std::span<const std::uint8_t> data) { rewritePngChunkData(bytes_, at, data); }

  std::size_t size() const { return bytes_.size(); }

  // Room for `more` bytes: a large frame's chunks then never pass through a buffer being doubled.
  // Growth stays geometric, so an animation's many frames are not copied again for each.
  void reserve(std::size_t more) {
    if (bytes_.capacity() - bytes_.size() < more)
      bytes_.reserve(std::max(bytes_.size() + more, bytes_.capacity() + bytes_.capacity() / 2));
  }

  std::uint32_t nextSequence() { return sequence_++; }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint32_t sequence_ = 0;
};

// A zlib stream in a buffer of its worst-case size: only the `size` bytes written touch memory.
struct ZlibStream {
  std::unique_ptr<std::uint8_t[]> buffer;
  std::size_t size = 0;
  std::span<const std::uint8_t> bytes() const { return {buffer.get(), size}; }
};

// One zlib stream of the whole data: libdeflate compresses only whole buffers, and does so much
// faster than zlib at the same size.
ZlibStream zlibStream(std::span<const std::uint8_t> data) {
  const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
      libdeflate_alloc_compressor(kCompressionLevel), libdeflate_free_compressor);
  if (compressor == nullptr) throw std::bad_alloc();
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), data.size());
  ZlibStream stream{std::make_unique_for_overwrite<std::uint8_t[]>(bound), 0};
  stream.size = libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), stream.buffer.get(), bound);
  if (stream.size == 0) throw EncodeError("PNG: compression failed");
  return stream;
}

std::uint8_t paeth(std::uint8_t left, std::uint8_t up, std::uint8_t upLeft) {
  const int estimate = left + up - upLeft;
  const int toLeft = std::abs(estimate - left);
  const int toUp = std::abs(estimate - up);
  const int toUpLeft = std::abs(estimate - upLeft);
  if (toLeft <= toUp && toLeft <= toUpLeft) return left;
  return toUp <= toUpLeft ? up : upLeft;
}

struct Region {
  int x = 0, y = 0, width = 0, height = 0;
};

Region wholeFrame(const Frame& frame) { return {0, 0, frame.width, frame.height}; }

// The smallest rectangle holding every pixel that differs from the previous frame; frames after
// the first store only that, and the reader keeps the rest. An unchanged frame keeps one pixel.
Region changedRegion(const Frame& previous, const Frame& frame) {
  const std::size_t pixelBytes = static_cast<std::size_t>(bytesPerPixel(frame.format));
  int top = frame.height;
  int bottom = -1;
  int left = frame.width;
  int right = -1;
  for (int y = 0; y < frame.height; ++y) {
    const std::uint8_t* now = frame.row(y);
    const std::uint8_t* before = previous.row(y);
    if (std::memcmp(now, before, frame.stride()) == 0) continue;
    top = std::min(top, y);
    bottom = y;
    for (int x = 0; x < frame.width; ++x) {
      if (std::memcmp(now + x * pixelBytes, before + x * pixelBytes, pixelBytes) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  if (bottom < 0) return {0, 0, 1, 1};
  return {left, top, right - left + 1, bottom - top + 1};
}

// One frame's Paeth-filtered rows compressed into IDAT chunks, or fdAT chunks that start with
// their sequence number.
class FrameDataWriter {
 public:
  enum class Kind { Idat, Fdat };

  FrameDataWriter(PngWriter& png, Kind kind) : png_(png), kind_(kind) {}

  void writeFrame(const Frame& frame, const Region& region, int bitDepth) {
    const std::size_t pixelBytes = static_cast<std::size_t>(bytesPerPixel(frame.format));
    const std::size_t stride = static_cast<std::size_t>(region.width) * pixelBytes;
    std::vector<std::uint8_t> previous(stride, 0);
    std::vector<std::uint8_t> current(stride);
    std::vector<std::uint8_t> filtered((stride + 1) * static_cast<std::size_t>(region.height));
    for (int y = region.y; y < region.y + region.height; ++y) {
      std::memcpy(current.data(), frame.row(y) + static_cast<std::size_t>(region.x) * pixelBytes, stride);
      if (bitDepth == 16) toBigEndian16(current);
      std::uint8_t* out = filtered.data() + static_cast<std::size_t>(y - region.y) * (stride + 1);
      out[0] = 4;  // Paeth
      for (std::size_t i = 0; i < stride; ++i) {
        const std::uint8_t left = i >= pixelBytes ? current[i - pixelBytes] : 0;
        const std::uint8_t upLeft = i >= pixelBytes ? previous[i - pixelBytes] : 0;
        out[i + 1] = static_cast<std::uint8_t>(current[i] - paeth(left, previous[i], upLeft));
      }
      std::swap(previous, current);
    }
    const ZlibStream stream = zlibStream(filtered);
    std::vector<std::uint8_t>().swap(filtered);  // freed before the chunks take as much again
    constexpr std::size_t kChunkOverhead = 16;  // length, type, CRC and an fdAT's sequence number
    png_.reserve(stream.size + (stream.size / kMaxChunkData + 1) * kChunkOverhead);
    for (std::size_t at = 0; at < stream.size; at += kMaxChunkData)
      writeChunk(stream.bytes().subspan(at, std::min(kMaxChunkData, stream.size - at)));
  }

 private:
  static void toBigEndian16(std::vector<std::uint8_t>& row) {
    for (std::size_t i = 0; i + 1 < row.size(); i += 2) {
      std::uint16_t sample;
      std::memcpy(&sample, &row[i], 2);
      row[i] = static_cast<std::uint8_t>(sample >> 8);
      row[i + 1] = static_cast<std::uint8_t>(sample);
    }
  }

  void writeChunk(std::span<const std::uint8_t> data) {
    if (kind_ == Kind::Idat) {
      png_.chunk("IDAT", data);
      return;
    }
    std::vector<std::uint8_t> sequenced;
    sequenced.reserve(data.size() + 4);
    putU32(sequenced, png_.nextSequence());
    sequenced.insert(sequenced.end(), data.begin(), data.end());
    png_.chunk("fdAT", sequenced);
  }

  PngWriter& png_;
  Kind kind_;
};

// The delay as a fraction that fits the fcTL fields.
std::pair<std::uint16_t, std::uint16_t> delayFraction(int delayMs) {
  const int milliseconds = std::max(delayMs, 0);
  if (milliseconds <= 0xffff) return {static_cast<std::uint16_t>(milliseconds), 1000};
  return {static_cast<std::uint16_t>(std::min(milliseconds / 10, 0xffff)), 100};
}

void writeFrameControl(PngWriter& png, const Region& region, int delayMs) {
  std::vector<std::uint8_t> data;
  putU32(data, png.nextSequence());
  putU32(data, static_cast<std::uint32_t>(region.width));
  putU32(data, static_cast<std::uint32_t>(region.height));
  putU32(data, static_cast<std::uint32_t>(region.x));
  putU32(data, static_cast<std::uint32_t>(region.y));
  const auto [numerator, denominator] = delayFraction(delayMs);
  putU16(data, numerator);
  putU16(data, denominator);
  data.push_back(0);  // dispose: none
  data.push_back(0);  // blend: source, the region replaces what was there
  png.chunk("fcTL", data);
}

void writeHeader(PngWriter& png, const Image& header, Size size, const Layout& layout, const std::vector<Rgba>& palette) {
  std::vector<std::uint8_t> fields;
  putU32(fields, static_cast<std::uint32_t>(size.width));
  putU32(fields, static_cast<std::uint32_t>(size.height));
  fields.insert(fields.end(), {layout.bitDepth, layout.colourType, 0, 0, 0});
  png.chunk("IHDR", fields);

  if (!header.icc.empty()) {
    static constexpr char kName[] = "ICC Profile";
    std::vector<std::uint8_t> data(kName, kName + sizeof kName);  // keeps the terminating zero
    data.push_back(0);                                             // compression method: deflate
    const ZlibStream compressed = zlibStream(header.icc);
    data.insert(data.end(), compressed.bytes().begin(), compressed.bytes().end());
    png.chunk("iCCP", data);
  }
  if (layout.colourType == kPalette) {
    std::vector<std::uint8_t> colours;
    std::vector<std::uint8_t> alphas;
    for (const Rgba& colour : palette) {
      colours.insert(colours.end(), colour.begin(), colour.begin() + 3);
      alphas.push_back(colour[3]);
    }
    png.chunk("PLTE", colours);
    while (!alphas.empty() && alphas.back() == 255) alphas.pop_back();
    if (!alphas.empty()) png.chunk("tRNS", alphas);
  }
  if (!header.exif.empty()) png.chunk("eXIf", header.exif);
}

enum class Animated { no, yes };

// Writes one file's frames as they come: the first as the default image, each later one as the
// region that changed since the one before. The animation's counts are only known at the end, so
// its control chunk is written first and filled in then.
class FramesWriter final : public FrameSink {
 public:
  FramesWriter(const Image& header, Size size, const Layout& layout, const std::vector<Rgba>& palette, Animated animated)
      : size_(size), layout_(layout), animated_(animated) {
    if (size.width <= 0 || size.height <= 0) throw EncodeError("PNG: the image has no pixels");
    writeHeader(png_, header, size, layout, palette);
    if (animated_ == Animated::yes) {
      animationControlAt_ = png_.size();
      png_.chunk("acTL", animationControl(0, 0));
    }
  }

  void add(const Frame& source) override {
    if (source.width != size_.width || source.height != size_.height)
      throw EncodeError("PNG: the frames of an animation differ in size");
    Frame storage;
    const Frame& frame = asEightBit(source, layout_.format, storage);
    const Region region = frames_ == 0 ? wholeFrame(frame) : changedRegion(previous_, frame);
    if (animated_ == Animated::yes) writeFrameControl(png_, region, frame.delayMs);
    FrameDataWriter data(png_, frames_ == 0 ? FrameDataWriter::Kind::Idat : FrameDataWriter::Kind::Fdat);
    data.writeFrame(frame, region, layout_.bitDepth);
    ++frames_;
    if (animated_ == Animated::yes) previous_ = &frame == &storage ? std::move(storage) : frame;
  }

  std::vector<std::uint8_t> finish(int loopCount) override {
    if (animated_ == Animated::yes)
      png_.rewriteChunk(animationControlAt_, animationControl(frames_, static_cast<std::uint32_t>(std::max(loopCount, 0))));
    png_.chunk("IEND", {});
    return png_.take();
  }

 private:
  static std::vector<std::uint8_t> animationControl(std::uint32_t frames, std::uint32_t loops) {
    std::vector<std::uint8_t> data;
    putU32(data, frames);
    putU32(data, loops);
    return data;
  }

  Size size_;
  Layout layout_;
  Animated animated_;
  PngWriter png_;
  std::size_t animationControlAt_ = 0;
  std::uint32_t frames_ = 0;
  Frame previous_;  // as written, for the region that the next frame changes
};

}  // namespace

std::unique_ptr<FrameSink> pngAnimationSink(const Image& header, Size size) {
  return std::make_unique<FramesWriter>(header, size, layoutFor(PixelFormat::Rgba8), std::vector<Rgba>{}, Animated::yes);
}

std::vector<std::uint8_t> encodePng(const Image& image) {
  if (image.frames.empty()) throw EncodeError("PNG: the image has no pixels");
  const Layout layout = chooseLayout(image);
  FramesWriter writer(image, {image.width(), image.height()}, layout, image.frames.front().palette,
                      image.frames.size() > 1 ? Animated::yes : Animated::no);
  for (const Frame& frame : image.frames) writer.add(frame);
  return writer.finish(image.loopCount);
}

}  // namespace imaging
