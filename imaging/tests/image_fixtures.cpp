/*
 * Builds deterministic test frames in a requested pixel format, wraps one as a single-frame image,
 * and dumps a frame as RGBA hex text that can be compared as a string.
 */
#include "image_fixtures.h"

#include <cstring>

#include "pixel_convert.h"

namespace imaging::fixtures {

Frame patternFrame(int width, int height, PixelFormat format, int seed) {
  Frame frame = Frame::allocate(width, height, format);
  if (format == PixelFormat::Indexed8) {
    // Entry 3 is the only transparent one, so alpha carried by a palette gets exercised too.
    for (int i = 0; i < 16; ++i)
      frame.palette.push_back({static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i * 9),
                               static_cast<std::uint8_t>(i * 5 + 7), static_cast<std::uint8_t>(i == 3 ? 0 : 255)});
  }
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = frame.row(y);
    // The stride counts bytes, so it is halved for two-byte samples; i then runs over samples, not
    // pixels.
    const std::size_t samples = frame.stride() / (format == PixelFormat::Gray16 || format == PixelFormat::Rgba16 ? 2 : 1);
    for (std::size_t i = 0; i < samples; ++i) {
      // With seed 0, row 1, sample 2 gives 31 + 14 = 45, stored as index 45 % 16 = 13 in an
      // indexed frame.
      const unsigned value = static_cast<unsigned>(y * 31 + static_cast<int>(i) * 7 + seed * 53);
      if (format == PixelFormat::Indexed8) {
        row[i] = static_cast<std::uint8_t>(value % 16);
      } else if (format == PixelFormat::Gray16 || format == PixelFormat::Rgba16) {
        const std::uint16_t sample = static_cast<std::uint16_t>(value * 257 + i);
        std::memcpy(row + 2 * i, &sample, 2);
      } else {
        row[i] = static_cast<std::uint8_t>(value);
      }
    }
  }
  return frame;
}

Image singleFrameImage(Frame frame) {
  Image image;
  image.frames.push_back(std::move(frame));
  return image;
}

std::string rgbaHex(const Frame& frame) {
  static const char kDigits[] = "0123456789abcdef";
  // Sixteen-bit samples are reduced here, so frames differing only below eight-bit precision can
  // give equal text.
  const Frame rgba = toEightBit(frame, PixelFormat::Rgba8);
  std::string hex;
  hex.reserve(rgba.pixels.size() * 2);
  for (std::uint8_t byte : rgba.pixels) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

}  // namespace imaging::fixtures
