/*
 * Converts frames to the 8-bit formats by way of one RGBA8 row: readRowRgba expands a row of the
 * source format, writeRow packs it into the target format, and toEightBit repeats this down the
 * frame. With that middle step a source format needs one reader and a target one writer, not a
 * routine per pair. Alpha stays unpremultiplied throughout and is blended onto the background only
 * where the target has none.
 */
#include "pixel_convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace imaging {

namespace {

// Rounds to the nearest: 32768 gives (8355840 + 32767) / 65535 = 128, and 65535 gives 255.
std::uint8_t from16(std::uint16_t value) { return static_cast<std::uint8_t>((value * 255u + 32767u) / 65535u); }

// One row of any format as RGBA8.
void readRowRgba(const Frame& frame, int y, std::uint8_t* out) {
  const std::uint8_t* in = frame.row(y);
  const int width = frame.width;
  switch (frame.format) {
    case PixelFormat::Gray8:
      for (int x = 0; x < width; ++x, out += 4) out[0] = out[1] = out[2] = in[x], out[3] = 255;
      return;
    case PixelFormat::GrayAlpha8:
      for (int x = 0; x < width; ++x, out += 4, in += 2) out[0] = out[1] = out[2] = in[0], out[3] = in[1];
      return;
    case PixelFormat::Rgb8:
      for (int x = 0; x < width; ++x, out += 4, in += 3) out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 255;
      return;
    case PixelFormat::Rgba8:
      std::memcpy(out, in, static_cast<std::size_t>(width) * 4);
      return;
    case PixelFormat::Indexed8:
      for (int x = 0; x < width; ++x, out += 4) {
        // An index beyond the palette reads as opaque black instead of reading past the palette's
        // end.
        const Rgba colour = in[x] < frame.palette.size() ? frame.palette[in[x]] : Rgba{0, 0, 0, 255};
        std::memcpy(out, colour.data(), 4);
      }
      return;
    case PixelFormat::Gray16:
      for (int x = 0; x < width; ++x, out += 4) {
        std::uint16_t sample;
        // Copied rather than cast, since a row of bytes need not be aligned for wider samples.
        std::memcpy(&sample, in + 2 * x, 2);
        out[0] = out[1] = out[2] = from16(sample), out[3] = 255;
      }
      return;
    case PixelFormat::Rgba16:
      for (int x = 0; x < width; ++x, out += 4) {
        std::uint16_t samples[4];
        std::memcpy(samples, in + 8 * x, 8);
        for (int c = 0; c < 4; ++c) out[c] = from16(samples[c]);
      }
      return;
    case PixelFormat::RgbaF32:
      for (int x = 0; x < width; ++x, out += 4) {
        float samples[4];
        std::memcpy(samples, in + 16 * x, 16);
        for (int c = 0; c < 3; ++c) out[c] = linearToSrgb8(samples[c]);
        out[3] = alphaFromFloat(samples[3]);
      }
      return;
  }
}

// Blends with rounding: 200 at alpha 128 over 255 is (25600 + 32385 + 127) / 255 = 227.
std::uint8_t over(std::uint8_t colour, std::uint8_t alpha, std::uint8_t background) {
  return static_cast<std::uint8_t>((colour * alpha + background * (255 - alpha) + 127) / 255);
}

// The weights add up to 1000, so a gray pixel comes back unchanged: three samples of 77 give
// (77000 + 500) / 1000 = 77.
std::uint8_t luma(const std::uint8_t* rgb) {
  return static_cast<std::uint8_t>((rgb[0] * 299 + rgb[1] * 587 + rgb[2] * 114 + 500) / 1000);
}

// The target has to be one of the four 8-bit sample formats: the default case writes four bytes
// per pixel, which is the layout of Rgba8.
void writeRow(const std::uint8_t* rgba, int width, PixelFormat target, Rgb background, std::uint8_t* out) {
  for (int x = 0; x < width; ++x, rgba += 4) {
    switch (target) {
      case PixelFormat::Gray8: {
        const std::uint8_t gray = luma(rgba);
        *out++ = over(gray, rgba[3], luma(background.data()));
        break;
      }
      case PixelFormat::GrayAlpha8:
        *out++ = luma(rgba);
        *out++ = rgba[3];
        break;
      case PixelFormat::Rgb8:
        for (int c = 0; c < 3; ++c) *out++ = over(rgba[c], rgba[3], background[c]);
        break;
      default:
        std::memcpy(out, rgba, 4);
        out += 4;
        break;
    }
  }
}

bool isGray(PixelFormat format) {
  return format == PixelFormat::Gray8 || format == PixelFormat::GrayAlpha8 || format == PixelFormat::Gray16;
}

}  // namespace

std::uint8_t alphaFromFloat(float value) {
  // Negated because NaN > 0 is false, which sends NaN here too and keeps it away from lround.
  if (!(value > 0.0f)) return 0;
  if (value >= 1.0f) return 255;
  return static_cast<std::uint8_t>(std::lround(value * 255.0f));
}

std::uint8_t linearToSrgb8(float linear) {
  if (!(linear > 0.0f)) return 0;
  if (linear >= 1.0f) return 255;
  // The sRGB curve is a straight line near black and a power above it: 0.5 encodes to about
  // 0.7354, which times 255 is 187.52 and is stored as 188.
  const float encoded = linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
  return static_cast<std::uint8_t>(std::lround(encoded * 255.0f));
}

PixelFormat eightBitFormatFor(const Frame& frame) {
  if (frame.format == PixelFormat::Indexed8) {
    // One entry that is not opaque is enough, whether or not a pixel uses it.
    const bool translucent =
        std::any_of(frame.palette.begin(), frame.palette.end(), [](const Rgba& colour) { return colour[3] != 255; });
    return translucent ? PixelFormat::Rgba8 : PixelFormat::Rgb8;
  }
  if (isGray(frame.format)) return hasAlpha(frame.format) ? PixelFormat::GrayAlpha8 : PixelFormat::Gray8;
  return hasAlpha(frame.format) ? PixelFormat::Rgba8 : PixelFormat::Rgb8;
}

Frame toEightBit(const Frame& frame, PixelFormat target, Rgb background) {
  if (frame.format == target) return frame;
  Frame converted;
  converted.width = frame.width;
  converted.height = frame.height;
  converted.format = target;
  converted.delayMs = frame.delayMs;
  // stride() takes no arguments, so the fields it can depend on have to be set before this line.
  converted.pixels.resize(converted.stride() * static_cast<std::size_t>(frame.height));
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(frame.width) * 4);
  for (int y = 0; y < frame.height; ++y) {
    readRowRgba(frame, y, rgba.data());
    writeRow(rgba.data(), frame.width, target, background, converted.row(y));
  }
  return converted;
}

const Frame& asEightBit(const Frame& frame, PixelFormat target, Frame& storage, Rgb background) {
  // Here storage stays untouched and the result refers to the caller's frame; otherwise it refers
  // to storage. Either object must outlive the use of the result.
  if (frame.format == target) return frame;
  storage = toEightBit(frame, target, background);
  return storage;
}

}  // namespace imaging
