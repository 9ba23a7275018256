#include "pipeline/byte_limit.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace imaging {

namespace {

bool isLossy(OutputFormat format) { return outputFormatRow(format).loss != Loss::none; }

// About a tenth off each side, at least a pixel off the long one, down to kSmallestFittingSide.
Size nextSmaller(Size size, Size target) {
  const int longSide = std::max(size.width, size.height);
  const int next = std::max(kSmallestFittingSide,
                            std::min(longSide - 1, static_cast<int>(std::lround(longSide * 0.9))));
  const double scale = static_cast<double>(next) / std::max(target.width, target.height);
  const auto side = [&](int of) { return std::max(1, static_cast<int>(std::lround(of * scale))); };
  return target.width >= target.height ? Size{next, side(target.height)} : Size{side(target.width), next};
}

}  // namespace

// `target` encoded as asked; under a byte limit, at the highest quality that fits, or smaller.
Output fitted(Size target, const EncodeOptions& options, std::uint64_t maxBytes, const EncodeAt& encodeAt) {
  if (maxBytes == 0) return {target, encodeAt(target, options), 0};
  EncodeOptions at = options;
  at.lossyWebp = true;
  const int chosen = options.jpgQuality;
  const int lowest = std::min(chosen, kLowestFittingQuality);
  const bool lossy = isLossy(options.format);
  std::optional<Output> best;
  for (Size size = target;; size = nextSmaller(size, target)) {
    const auto fits = [&](int quality) {
      at.jpgQuality = quality;
      std::vector<std::uint8_t> encoded = encodeAt(size, at);
      if (encoded.size() > maxBytes) return false;
      best = Output{size, std::move(encoded), lossy ? quality : 0};
      return true;
    };
    if (!lossy) {
      if (fits(chosen)) return std::move(*best);
    } else {
      // The quality asked for is tried first at the size asked for: most files fit at once.
      const bool asked = size == target;
      if (asked && fits(chosen)) return std::move(*best);
      if (!(asked && lowest == chosen) && fits(lowest)) {
        int low = lowest;
        int high = asked ? chosen - 1 : chosen;
        while (low < high) {
          const int middle = low + (high - low + 1) / 2;
          if (fits(middle))
            low = middle;
          else
            high = middle - 1;
        }
        return std::move(*best);
      }
    }
    if (std::max(size.width, size.height) <= kSmallestFittingSide) {
      std::string why = "does not fit in " + std::to_string(maxBytes) + " bytes, not even at " +
                        std::to_string(size.width) + "x" + std::to_string(size.height) +
                        (lossy ? " and quality " + std::to_string(lowest) : "");
      // The metadata counts against the limit; said when it alone is what does not fit.
      if (!options.stripMetadata) {
        at.jpgQuality = lossy ? lowest : chosen;
        at.stripMetadata = true;
        if (encodeAt(size, at).size() <= maxBytes) why += ", unless its EXIF data is left out";
      }
      throw OverLimit(why);
    }
  }
}


}  // namespace imaging
