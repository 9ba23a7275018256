#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "imaging/image.h"
#include "logic/models.h"

// The pixel size of each output, from a source size and the options.
namespace photo_scaler {

// Output size for a source size and the user's values; each mode reads only its own values.
std::pair<std::int64_t, std::int64_t> targetDims(std::int64_t sw, std::int64_t sh, ResizeMode mode,
                                                 std::int64_t tw, std::int64_t th, std::int64_t percent);

// The output size of a source under `options`: targetDims, or the source's own size where
// neverEnlarge keeps it from growing.
std::pair<std::int64_t, std::int64_t> targetOf(std::int64_t sw, std::int64_t sh, const ResizeOptions& options);

// A target from large user values can be far beyond what fits in memory: it is refused (a
// FileFailure, too large) before the resampler tries to allocate it.
imaging::Size checkedTarget(std::int64_t width, std::int64_t height);

// The engine's chooser of one output's target; `target` keeps what it chose.
std::function<imaging::Size(imaging::Size)> targetChooser(const ResizeOptions& options, imaging::Size& target);

// Of `sizes`, each that gives a source a target of its own, by its index: sizes that come to one
// pixel size (a box larger than a small photo, say) make one output, not copies of it under counters.
std::vector<std::pair<std::size_t, imaging::Size>> distinctTargets(const std::vector<ResizeOptions>& sizes,
                                                                   imaging::Size source);

// The targets of several outputs, one for each of `sizes` that has one of its own.
std::function<std::vector<imaging::Size>(imaging::Size)> targetsChooser(std::vector<ResizeOptions> sizes);

}  // namespace photo_scaler
