#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/image.h"

// Checks shared by the decoder tests: pixels against numbers taken from an independent decoder,
// and damaged copies of real samples.
namespace imaging::decoder_checks {

// One pixel of one frame, as straight RGBA, with the value an independent decoder gave.
struct PixelProbe {
  int frame = 0;
  int x = 0;
  int y = 0;
  Rgba expected{};
};

// The pixel at (x, y) as straight RGBA, whatever the 8-bit format of the frame.
Rgba rgbaAt(const Frame& frame, int x, int y);

// Fully transparent pixels match whatever colour they carry.
bool sameRgba(Rgba actual, Rgba expected, int tolerance);

std::string describe(Rgba pixel);

// The bytes give an image, nothing or a DecodeError, and nothing else.
void expectHandled(const std::vector<std::uint8_t>& bytes, const std::string& what);

// Decodes copies of the sample cut at many lengths and with bytes overwritten at many places:
// each must give an image, nothing or a DecodeError, and nothing else.
void expectDamageIsHandled(const std::vector<std::uint8_t>& sample, const std::string& name);

}  // namespace imaging::decoder_checks
