#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace imaging {

enum class PixelFormat {
  Gray8,
  GrayAlpha8,
  Rgb8,
  Rgba8,
  Indexed8,  // one byte per pixel into Frame::palette
  Gray16,    // native-endian 16-bit samples
  Rgba16,
  RgbaF32,   // linear light, native-endian floats
};

int channelCount(PixelFormat format);
int bytesPerPixel(PixelFormat format);
bool hasAlpha(PixelFormat format);

using Rgba = std::array<std::uint8_t, 4>;
using Rgb = std::array<std::uint8_t, 3>;
inline constexpr Rgb kWhite = {255, 255, 255};

// One picture of an image: tightly packed rows, top row first.
struct Frame {
  int width = 0;
  int height = 0;
  PixelFormat format = PixelFormat::Rgba8;
  std::vector<std::uint8_t> pixels;
  std::vector<Rgba> palette;  // Indexed8 only
  int delayMs = 0;            // display time in an animation

  std::size_t stride() const { return static_cast<std::size_t>(width) * bytesPerPixel(format); }
  std::uint8_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * stride(); }
  const std::uint8_t* row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * stride(); }

  // A frame of the given size with zeroed pixels; checks the pixel limit first.
  static Frame allocate(int width, int height, PixelFormat format);
};

// A decoded image: one frame, or several of the same size for an animation or a multi-page file.
// Metadata rides along so the encoders can write it back.
struct Image {
  std::vector<Frame> frames;
  std::vector<std::uint8_t> exif;  // TIFF-structured EXIF payload, without the "Exif\0\0" prefix
  std::vector<std::uint8_t> icc;
  int loopCount = 0;  // 0 loops forever

  int width() const { return frames.empty() ? 0 : frames.front().width; }
  int height() const { return frames.empty() ? 0 : frames.front().height; }
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// Images of more pixels than this are refused from their header, before any pixel buffer exists.
inline constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 28;

// Damaged or refused image data. Messages carry the format: "invalid BMP: RLE run past end of row".
class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Data that declares more than the decoders take (kMaxPixels, kMaxDecodedBytes): too large rather
// than damaged.
class OverDecodeLimit : public DecodeError {
 public:
  using DecodeError::DecodeError;
};

class EncodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A decoded image held whole (decodeAny) stays below this many bytes with all its frames together,
// so a long animation is a clear error rather than an exhausted machine. convert() takes an
// animation a frame at a time, and holds each frame, not the file, to it.
inline constexpr std::uint64_t kMaxDecodedBytes = std::uint64_t{2} << 30;

// Throws OverDecodeLimit when width × height is above kMaxPixels, DecodeError when a side is not
// positive.
void checkPixelLimit(std::uint64_t width, std::uint64_t height, const char* format);

// Throws OverDecodeLimit when frameCount frames of this size and format would pass kMaxDecodedBytes.
void checkDecodedBudget(std::uint64_t frameCount, int width, int height, PixelFormat pixelFormat, const char* format);

}  // namespace imaging
