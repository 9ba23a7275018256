/*
 * Checks how an output size is worked out from the source size and the options. A table of cases
 * feeds targetDims, the arithmetic of each mode, through one parameterized test; a second table
 * runs targetOf, which takes whole options, with neverEnlarge on and off. With it off targetOf
 * must agree with targetDims, so the second table writes out only the sizes expected with it on.
 */
#include "logic/target_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace photo_scaler {
namespace {

// sw and sh are the source size, tw, th and percent the requested one, width and height the
// expected result. The table fills the fields by position, so a change in their order would
// silently mix up the numbers.
struct DimsCase {
  const char* what;
  std::int64_t sw, sh;
  ResizeMode mode;
  std::int64_t tw, th, percent;
  std::int64_t width, height;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
  // raw bytes.
  friend void PrintTo(const DimsCase& c, std::ostream* out) { *out << c.what; }
};

class TargetDimsTest : public testing::TestWithParam<DimsCase> {};

TEST_P(TargetDimsTest, GivesTheOutputSize) {
  const DimsCase& c = GetParam();
  EXPECT_EQ(targetDims(c.sw, c.sh, c.mode, c.tw, c.th, c.percent), std::make_pair(c.width, c.height)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TargetDimsTest,
    testing::Values(
        DimsCase{"width keeps the aspect", 4000, 3000, ResizeMode::width, 1920, 1080, 50, 1920, 1440},
        DimsCase{"height keeps the aspect", 4000, 3000, ResizeMode::height, 1920, 1080, 50, 1440, 1080},
        DimsCase{"fit shrinks into the box", 4000, 3000, ResizeMode::fit, 1920, 1080, 50, 1440, 1080},
        DimsCase{"percent scales both sides", 4000, 3000, ResizeMode::percent, 1920, 1080, 50, 2000, 1500},
        DimsCase{"fit never enlarges", 800, 600, ResizeMode::fit, 1920, 1080, 50, 800, 600},
        DimsCase{"fit shrinks when one side is over", 1000, 500, ResizeMode::fit, 2000, 400, 50, 800, 400},
        DimsCase{"fit of a portrait into a landscape box", 1080, 1920, ResizeMode::fit, 1920, 1080, 50, 608, 1080},
        DimsCase{"width enlarges", 640, 480, ResizeMode::width, 1920, 1080, 50, 1920, 1440},
        DimsCase{"height enlarges", 640, 480, ResizeMode::height, 1920, 960, 50, 1280, 960},
        DimsCase{"percent 0 acts as 1", 4000, 3000, ResizeMode::percent, 0, 0, 0, 40, 30},
        DimsCase{"percent 1000 acts as 400", 4000, 3000, ResizeMode::percent, 0, 0, 1000, 16000, 12000},
        DimsCase{"a half rounds up", 5, 5, ResizeMode::percent, 0, 0, 50, 3, 3},
        DimsCase{"below a half rounds down", 3, 3, ResizeMode::percent, 0, 0, 50, 2, 2},
        DimsCase{"a computed side is at least 1", 4000, 1, ResizeMode::width, 100, 0, 0, 100, 1},
        DimsCase{"percent never goes below 1", 1, 1, ResizeMode::percent, 0, 0, 1, 1, 1},
        DimsCase{"width 0 keeps the source", 4000, 3000, ResizeMode::width, 0, 1080, 50, 4000, 3000},
        DimsCase{"height 0 keeps the source", 4000, 3000, ResizeMode::height, 1920, 0, 50, 4000, 3000},
        DimsCase{"fit with a zero side keeps the source", 4000, 3000, ResizeMode::fit, 0, 1080, 50, 4000, 3000},
        DimsCase{"width reads only the width", 4000, 3000, ResizeMode::width, 1920, -5, 0, 1920, 1440},
        DimsCase{"an empty source keeps its size in width mode", 0, 0, ResizeMode::width, 1920, 1080, 50, 0, 0}));

TEST(TargetOfTest, NeverEnlargeKeepsASmallerSourceAndShrinksALargerOne) {
  const struct {
    const char* what;
    ResizeOptions options;
    std::int64_t sw, sh;
    std::pair<std::int64_t, std::int64_t> target;
  } cases[] = {
      {"a narrower source by width", {ResizeMode::width, 1920}, 640, 480, {640, 480}},
      {"a wider source by width", {ResizeMode::width, 1920}, 4000, 3000, {1920, 1440}},
      {"a lower source by height", {ResizeMode::height, 0, 1080}, 640, 480, {640, 480}},
      {"percent above 100", {ResizeMode::percent, 0, 0, 150}, 640, 480, {640, 480}},
      {"percent below 100", {ResizeMode::percent, 0, 0, 50}, 640, 480, {320, 240}},
      {"fit, which never enlarges anyway", {ResizeMode::fit, 1920, 1080}, 640, 480, {640, 480}},
  };
  for (const auto& c : cases) {
    ResizeOptions options = c.options;
    options.neverEnlarge = true;
    // 640x480 at 150 percent would be 960x720, so the source size stands; at 50 percent the result
    // is smaller anyway and the option changes nothing.
    EXPECT_EQ(targetOf(c.sw, c.sh, options), c.target) << c.what;
    options.neverEnlarge = false;
    EXPECT_EQ(targetOf(c.sw, c.sh, options), targetDims(c.sw, c.sh, options.mode, options.width, options.height,
                                                        options.percent))
        << c.what << ", off";
  }
}

}  // namespace
}  // namespace photo_scaler
