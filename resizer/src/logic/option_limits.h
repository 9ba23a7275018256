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

// A number option's columns of the option table (option_table.h), kept beside its limits, which the
// defaults of ResizeOptions and the panel's controls read: the settings key, the command-line flag
// and its help ("what, lowest-highest (default fallback)note").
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
    "resize.quality", "--quality", "JPEG quality",
    "; PNG and BMP stay lossless, and WebP unless --max-size is given", {40, 100, 90}};

// The most pixels the decoded frames of one file may have together, each frame of an animation
// counted at its full size. A billion is the round figure above the longest animations people make
// (400 frames of 1920x1080 are 829 million) and any single frame (the decoders stop at 268 million),
// while a 0.2 MB GIF of 20 frames of 8192x8192 (1.34 billion), which took 25 s of CPU time and a
// gigabyte to convert, is refused from its headers. It has no settings key: the desktop program
// keeps it, and only the command line sets another.
inline constexpr NumberOptionSpec kMaxPixelsOption{
    "",
    "--max-pixels",
    "the most pixels a file's decoded frames may have together",
    "; every frame of an animation counts in full, only the first when the output keeps one picture, "
    "and a file over the limit fails from its headers before anything is decoded",
    {1, 1'000'000'000'000, 1'000'000'000}};

// The most paths the list holds. Its stored form must also fit the settings file (its cap less
// 1 MiB): 100 000 paths of 200 bytes take about 21 MB there, so only far longer paths, or paths
// full of quotes and backslashes (escaped twice), meet that bound first.
inline constexpr std::size_t kMaxListedFiles = 100000;

}  // namespace photo_scaler
