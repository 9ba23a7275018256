#pragma once

#include <cstdint>

#include "imaging/image.h"

namespace imaging {

// value / 255 rounded to the nearest, for value up to 255 * 255: the product of two 8-bit samples.
inline std::uint8_t divideBy255(unsigned value) {
  return static_cast<std::uint8_t>((value + 128 + ((value + 128) >> 8)) >> 8);
}

// Linear light in [0, 1] (clamped; NaN as 0) to an 8-bit sRGB-encoded sample.
std::uint8_t linearToSrgb8(float linear);

// Linear coverage in [0, 1] (clamped; NaN as nothing there) to an 8-bit alpha.
std::uint8_t alphaFromFloat(float value);

// The 8-bit format that keeps what a frame of this format shows: gray stays gray, alpha stays,
// palette images become RGB or RGBA depending on their palette.
PixelFormat eightBitFormatFor(const Frame& frame);

// Any frame as Gray8, GrayAlpha8, Rgb8 or Rgba8. 16-bit samples are rounded to 8 bits, float
// samples are sRGB-encoded, palette indices are looked up. Dropping alpha composites onto
// `background` (to Gray8, onto its luma), so transparent areas do not come out in whatever colour
// they happened to store.
Frame toEightBit(const Frame& frame, PixelFormat target, Rgb background = kWhite);

// The frame itself when it already has the target format, otherwise its conversion kept in storage.
const Frame& asEightBit(const Frame& frame, PixelFormat target, Frame& storage, Rgb background = kWhite);

}  // namespace imaging
