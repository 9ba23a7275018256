#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/convert.h"

namespace imaging {

// An output of `size` encoded with `options`: the encoder alone runs again for another quality.
using EncodeAt = std::function<std::vector<std::uint8_t>(Size size, const EncodeOptions& options)>;

// `target` encoded as asked; under a byte limit (maxBytes above 0), a lossy format (WebP then among
// them) at the highest quality from options.jpgQuality down to kLowestFittingQuality that fits,
// found by bisection; below that, every format about a tenth a side smaller at a time, down to
// kSmallestFittingSide on its long side. Throws OverLimit when nothing fits.
Output fitted(Size target, const EncodeOptions& options, std::uint64_t maxBytes, const EncodeAt& encodeAt);

}  // namespace imaging
