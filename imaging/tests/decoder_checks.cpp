/*
 * Gives the decoder tests a way to compare single pixels and to feed broken input to decodeAny.
 * rgbaAt turns a pixel into RGBA, sameRgba compares two of them and describe prints one for a
 * failure message. expectDamageIsHandled builds the broken copies, first cut short and then with
 * one byte changed, and passes them to expectHandled, which turns a wrong outcome into a test
 * failure.
 */
#include "decoder_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <typeinfo>

#include "imaging/codec.h"

namespace imaging::decoder_checks {

Rgba rgbaAt(const Frame& frame, int x, int y) {
  const std::uint8_t* pixel = frame.row(y) + static_cast<std::size_t>(x) * bytesPerPixel(frame.format);
  switch (frame.format) {
    case PixelFormat::Gray8:
      return Rgba{pixel[0], pixel[0], pixel[0], 255};
    case PixelFormat::GrayAlpha8:
      return Rgba{pixel[0], pixel[0], pixel[0], pixel[1]};
    case PixelFormat::Rgb8:
      return Rgba{pixel[0], pixel[1], pixel[2], 255};
    case PixelFormat::Rgba8:
      return Rgba{pixel[0], pixel[1], pixel[2], pixel[3]};
    case PixelFormat::Indexed8:
      // An index past the palette gives a default Rgba instead of reading beyond the vector.
      return pixel[0] < frame.palette.size() ? frame.palette[pixel[0]] : Rgba{};
    default:
      ADD_FAILURE() << "not an 8-bit format";
      return Rgba{};
  }
}

bool sameRgba(Rgba actual, Rgba expected, int tolerance) {
  if (actual[3] == 0 && expected[3] == 0) return true;
  // The channels are promoted to int before the subtraction, so 3 - 5 is -2 and not 254.
  for (int c = 0; c < 4; ++c)
    if (std::abs(actual[c] - expected[c]) > tolerance) return false;
  return true;
}

std::string describe(Rgba pixel) {
  std::ostringstream text;
  text << "(" << int(pixel[0]) << ", " << int(pixel[1]) << ", " << int(pixel[2]) << ", " << int(pixel[3]) << ")";
  return text.str();
}

void expectHandled(const std::vector<std::uint8_t>& bytes, const std::string& what) {
  try {
    const auto image = decodeAny(bytes);
    // No image is an accepted outcome, as is the empty DecodeError handler below.
    if (!image) return;
    for (const Frame& frame : image->frames)
      EXPECT_EQ(frame.pixels.size(), frame.stride() * static_cast<std::size_t>(frame.height)) << what;
  } catch (const DecodeError&) {
  } catch (const std::exception& error) {
    ADD_FAILURE() << what << ": " << typeid(error).name() << ": " << error.what();
  }
}

void expectDamageIsHandled(const std::vector<std::uint8_t>& sample, const std::string& name) {
  constexpr std::size_t kCuts = 24;
  for (std::size_t i = 1; i <= kCuts; ++i) {
    // Dividing by kCuts + 1 leaves out both the empty and the whole file: 1000 bytes are cut to
    // 40, 80 and so on up to 960.
    const std::size_t length = sample.size() * i / (kCuts + 1);
    expectHandled(std::vector<std::uint8_t>(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(length)),
                  name + " cut to " + std::to_string(length) + " bytes");
  }
  // Headers hold the sizes and offsets, so the first bytes get every position; the rest a spread.
  std::vector<std::size_t> positions;
  for (std::size_t at = 4; at < std::min<std::size_t>(sample.size(), 160); ++at) positions.push_back(at);
  for (std::size_t i = 1; i < 40; ++i) positions.push_back(sample.size() * i / 40);
  for (const std::size_t at : positions) {
    for (const std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t{0x7F}}) {
      std::vector<std::uint8_t> damaged = sample;
      // A byte that already has the value would leave the sample undamaged. The size test matters
      // for an empty sample, where the spread still yields position 0.
      if (at >= damaged.size() || damaged[at] == value) continue;
      damaged[at] = value;
      expectHandled(damaged, name + " with byte " + std::to_string(at) + " set to " + std::to_string(value));
    }
  }
}

}  // namespace imaging::decoder_checks
