#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace photo_scaler {

// The range a resize option is limited to when set, and its value when nothing usable is stored.
struct OptionLimit {
  std::int64_t lowest;
  std::int64_t highest;
  std::int64_t fallback;
};

// One number option as every place names it: the settings key, the command-line flag and its help
// ("what, lowest-highest (default fallback)note"), and the limits.
struct NumberOptionSpec {
  std::string_view key;
  std::string_view flag;
  std::string_view what;
  std::string_view note;
  OptionLimit limit;
};

inline constexpr NumberOptionSpec kWidthOption{
    "resize.width", "--width", "target width in pixels", "", {1, 20000, 1920}};
inline constexpr NumberOptionSpec kHeightOption{
    "resize.height", "--height", "target height in pixels", "", {1, 20000, 1080}};
inline constexpr NumberOptionSpec kPercentOption{
    "resize.percent", "--percent", "scale in percent", "", {1, 400, 50}};
inline constexpr NumberOptionSpec kQualityOption{
    "resize.quality", "--quality", "JPEG quality", "; PNG, WebP and BMP stay lossless", {40, 100, 90}};

// The most paths the list holds. Its stored form must also fit the settings file (its cap less
// 1 MiB): 100 000 paths of 200 bytes take about 21 MB there, so only far longer paths, or paths
// full of quotes and backslashes (escaped twice), meet that bound first.
inline constexpr std::size_t kMaxListedFiles = 100000;

}  // namespace photo_scaler
