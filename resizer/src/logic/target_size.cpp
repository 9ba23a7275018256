/*
 * Turns a source size and the user's options into output pixel sizes. targetDims does the
 * arithmetic for the chosen mode, targetOf applies neverEnlarge to its result, and checkedTarget
 * enforces the pixel limit and narrows to int. The choosers wrap this chain as callbacks that take
 * the source size, and distinctTargets runs it once per requested size to drop repeats.
 */
#include "logic/target_size.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "logic/failure.h"

namespace photo_scaler {
namespace {

// Nearest integer, halves away from zero.
std::int64_t roundHalfAway(double value) { return static_cast<std::int64_t>(std::llround(value)); }

// Extreme proportions could round a side to 0; it is kept at one pixel instead.
std::int64_t atLeastOne(std::int64_t value) { return std::max<std::int64_t>(value, 1); }

}  // namespace

std::pair<std::int64_t, std::int64_t> targetDims(std::int64_t sw, std::int64_t sh, ResizeMode mode,
                                                 std::int64_t tw, std::int64_t th, std::int64_t percent) {
  switch (mode) {
    case ResizeMode::width:
      // Multiplies before dividing: 4000x3000 at width 800 gives 3000 * 800 / 4000 = 600.
      if (tw > 0 && sw > 0) return {tw, atLeastOne(roundHalfAway(static_cast<double>(sh * tw) / static_cast<double>(sw)))};
      break;
    case ResizeMode::height:
      if (th > 0 && sh > 0) return {atLeastOne(roundHalfAway(static_cast<double>(sw * th) / static_cast<double>(sh))), th};
      break;
    case ResizeMode::fit:
      // One side over the box is enough to shrink. 4000x3000 in 1000x1000 has ratios 0.25 and
      // 0.333; the smaller gives 1000x750.
      if (tw > 0 && th > 0 && (sw > tw || sh > th)) {
        const double ratio = std::min(static_cast<double>(tw) / static_cast<double>(sw),
                                      static_cast<double>(th) / static_cast<double>(sh));
        return {atLeastOne(roundHalfAway(static_cast<double>(sw) * ratio)),
                atLeastOne(roundHalfAway(static_cast<double>(sh) * ratio))};
      }
      break;
    case ResizeMode::percent: {
      const double factor = static_cast<double>(std::clamp(percent, kPercentOption.limit.lowest,
                                                           kPercentOption.limit.highest)) /
                            100.0;
      return {atLeastOne(roundHalfAway(static_cast<double>(sw) * factor)),
              atLeastOne(roundHalfAway(static_cast<double>(sh) * factor))};
    }
  }
  // Reached when a needed value is not positive or the image already fits its box.
  return {sw, sh};
}

std::pair<std::int64_t, std::int64_t> targetOf(std::int64_t sw, std::int64_t sh, const ResizeOptions& options) {
  const auto target = targetDims(sw, sh, options.mode, options.width, options.height, options.percent);
  // Growth on either side returns the whole source size, so the proportions are not disturbed.
  if (options.neverEnlarge && (target.first > sw || target.second > sh)) return {sw, sh};
  return target;
}

imaging::Size checkedTarget(std::int64_t width, std::int64_t height) {
  // The side checks come first, so the product of two sides within INT_MAX cannot overflow 64
  // bits.
  const bool fits = width <= INT_MAX && height <= INT_MAX &&
                    static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= imaging::kMaxPixels;
  if (!fits)
    throw FileFailure(FailureKind::tooLarge, "output size " + std::to_string(width) + "x" + std::to_string(height) +
                             " is over the limit of " + std::to_string(imaging::kMaxPixels) + " pixels");
  return {static_cast<int>(width), static_cast<int>(height)};
}

std::function<imaging::Size(imaging::Size)> targetChooser(const ResizeOptions& options, imaging::Size& target) {
  // Both captures are references, so options and target must outlive the returned function.
  return [&options, &target](imaging::Size source) {
    const auto [targetWidth, targetHeight] = targetOf(source.width, source.height, options);
    // An unchanged size skips the limit check; only a new size can be refused here.
    target = targetWidth == source.width && targetHeight == source.height ? source
                                                                          : checkedTarget(targetWidth, targetHeight);
    return target;
  };
}

std::vector<std::pair<std::size_t, imaging::Size>> distinctTargets(const std::vector<ResizeOptions>& sizes,
                                                                   imaging::Size source) {
  std::vector<std::pair<std::size_t, imaging::Size>> distinct;
  for (std::size_t index = 0; index < sizes.size(); ++index) {
    imaging::Size target;
    targetChooser(sizes[index], target)(source);
    // The first index to reach a size keeps it.
    if (std::none_of(distinct.begin(), distinct.end(), [&](const auto& taken) { return taken.second == target; }))
      distinct.emplace_back(index, target);
  }
  return distinct;
}

std::function<std::vector<imaging::Size>(imaging::Size)> targetsChooser(std::vector<ResizeOptions> sizes) {
  // The list is held by value, so the callback may outlive the caller's copy.
  return [sizes = std::move(sizes)](imaging::Size source) {
    std::vector<imaging::Size> targets;
    for (const auto& [index, target] : distinctTargets(sizes, source)) targets.push_back(target);
    return targets;
  };
}

}  // namespace photo_scaler
