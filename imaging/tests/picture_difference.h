#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "imaging/image.h"

namespace imaging::testing {

// Mean absolute difference of the samples of two 8-bit frames of the same size and format.
inline double meanDifference(const Frame& a, const Frame& b) {
  if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return std::numeric_limits<double>::infinity();
  double total = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) total += std::abs(a.pixels[i] - b.pixels[i]);
  return total / static_cast<double>(a.pixels.size());
}

// Peak signal-to-noise ratio in dB of two 8-bit frames of the same size and format.
inline double psnr(const Frame& a, const Frame& b) {
  if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return 0;
  double squares = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    const double d = a.pixels[i] - b.pixels[i];
    squares += d * d;
  }
  if (squares == 0) return std::numeric_limits<double>::infinity();
  return 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.pixels.size()) / squares);
}

}  // namespace imaging::testing
