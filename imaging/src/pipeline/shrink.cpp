#include "pipeline/shrink.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace imaging {

// The largest shrink on load (1/2, 1/4, 1/8: a JPEG's DCT, or libwebp's scaler) that still leaves
// at least three times the target on both axes, so the cubic kernel does the final,
// quality-defining reduction. With only twice the target, detailed photos shrunk by 8 or more
// drifted to 40-47 dB from a cubic resize of the full decode; with three times they stay above 53 dB.
constexpr int kShrinkMargin = 3;

int shrinkOnLoad(Size stored, Size target) {
  for (int denominator : {8, 4, 2}) {
    const auto scaled = [&](int side) { return (side + denominator - 1) / denominator; };
    if (scaled(stored.width) >= kShrinkMargin * target.width &&
        scaled(stored.height) >= kShrinkMargin * target.height) return denominator;
  }
  return 1;
}

namespace {

std::uint64_t pixelsOf(Size size) {
  return static_cast<std::uint64_t>(size.width) * static_cast<std::uint64_t>(size.height);
}

}  // namespace

// Smaller WebPs decode whole: there is little to save, and on small graphics libwebp's scaler
// strays further from a cubic resize of the full decode (a 386 px cartoon to 40 px: 44 dB).
constexpr std::uint64_t kPixelsWorthScaling = std::uint64_t{1} << 21;

int webpShrinkOnLoad(Size stored, Size storedTarget) {
  return pixelsOf(stored) >= kPixelsWorthScaling ? shrinkOnLoad(stored, storedTarget) : 1;
}

namespace {

// "1.34 gigapixels", "829.44 megapixels", "81920 pixels": enough digits to tell a file from the limit.
std::string pixelCount(double pixels) {
  if (pixels < 1e6) return std::to_string(static_cast<std::uint64_t>(pixels)) + " pixels";
  const bool giga = pixels >= 1e9;
  // to_chars, unlike printf, ignores the process locale: the point is always ".".
  char text[32];
  const auto written =
      std::to_chars(text, text + sizeof text, pixels / (giga ? 1e9 : 1e6), std::chars_format::fixed, 2);
  return std::string(text, written.ptr) + (giga ? " gigapixels" : " megapixels");
}

}  // namespace

// Throws TooLarge when the frames that an output in `format` takes pass the bounds.
void checkBounds(const Extent& extent, OutputFormat format, const Bounds& bounds) {
  const std::uint64_t frames = keepsEveryFrame(format) ? extent.frames : std::min<std::uint64_t>(extent.frames, 1);
  const std::uint64_t framePixels = pixelsOf(extent.size);
  // Compared by division: a damaged header's counts would overflow the product.
  if (framePixels == 0 || frames <= bounds.maxPixels / framePixels) return;
  const std::string size = std::to_string(extent.size.width) + "\u00d7" + std::to_string(extent.size.height);
  const std::string total = pixelCount(static_cast<double>(frames) * static_cast<double>(framePixels));
  throw TooLarge("too large: " + (frames == 1 ? size : std::to_string(frames) + " frames of " + size) + " = " + total +
                 ", over the limit of " + std::to_string(bounds.maxPixels) + " pixels");
}

}  // namespace imaging
