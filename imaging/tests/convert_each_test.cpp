#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "codecs/decoders.h"
#include "image_fixtures.h"
#include "imaging/convert.h"
#include "testing/testdata.h"

namespace imaging {
namespace {

using testing_support::readBytes;
using testing_support::testdataRoot;

using fixtures::HeldBytes;

// Widths, each with the source's aspect, as the width mode makes them; a width of 0 keeps the source.
std::vector<Size> byWidth(Size source, const std::vector<int>& widths) {
  std::vector<Size> targets;
  for (const int width : widths)
    targets.push_back(width == 0 ? source
                                 : Size{width, std::max(1, static_cast<int>(std::lround(static_cast<double>(source.height) *
                                                                                        width / source.width)))});
  return targets;
}

ConvertedEach each(const std::vector<std::uint8_t>& bytes, const std::vector<int>& widths, const EncodeOptions& options,
                   std::uint64_t maxBytes = 0, SameSize sameSize = SameSize::skip,
                   std::map<int, int>* decodes = nullptr) {
  HeldBytes source(bytes);
  OutputPlan plan{[&](Size size) { return byWidth(size, widths); }, maxBytes, {}};
  if (decodes) plan.decoded = [decodes](int shrink) { ++(*decodes)[shrink]; };
  std::optional<ConvertedEach> converted = convertEach(source, plan, options, sameSize);
  if (!converted) throw std::runtime_error("not decoded");
  return std::move(*converted);
}

TEST(ConvertEach, EachOutputIsWhatConvertMakesOfItsTargetAlone) {
  REQUIRE_TESTDATA();
  struct Case {
    const char* file;
    OutputFormat format;
    std::vector<int> widths;
  };
  const Case cases[] = {
      // Shrunk on load by 1, 2, 4 and 8, and kept at its size.
      {"jpeg/junk_jpeg_header.jpg", OutputFormat::Jpeg, {300, 160, 80, 40, 0}},
      // Turned upright after resampling; into another format.
      {"exif-orientation/Landscape_6.jpg", OutputFormat::Png, {500, 100, 0}},
      {"webp/flower2.webp", OutputFormat::WebP, {200, 50, 0}},
      {"webp/hopper_orientation_6.webp", OutputFormat::Jpeg, {60, 0}},
      {"png/basn2c08.png", OutputFormat::Png, {64, 20, 0}},
      {"avif/linku_kimono.avif", OutputFormat::Jpeg, {120, 40}},
      {"gif/hopper.gif", OutputFormat::Bmp, {60, 30}},
  };
  for (const Case& c : cases) {
    if (!std::filesystem::exists(testdataRoot() / c.file)) continue;
    const std::vector<std::uint8_t> bytes = readBytes(testdataRoot() / c.file);
    const EncodeOptions options{c.format, 85};
    for (const SameSize sameSize : {SameSize::skip, SameSize::encode}) {
      const ConvertedEach converted = each(bytes, c.widths, options, 0, sameSize);
      ASSERT_EQ(converted.outputs.size(), c.widths.size()) << c.file;
      const std::vector<Size> targets = byWidth(converted.source, c.widths);
      for (std::size_t i = 0; i < targets.size(); ++i) {
        const std::optional<Converted> alone =
            convert(bytes, [&](Size) { return targets[i]; }, options, sameSize);
        ASSERT_TRUE(alone) << c.file;
        EXPECT_EQ(converted.source, alone->source) << c.file;
        EXPECT_EQ(converted.outputs[i].target, targets[i]) << c.file;
        EXPECT_TRUE(converted.outputs[i].encoded == alone->encoded)
            << c.file << " to width " << c.widths[i] << ", same size " << (sameSize == SameSize::encode);
        EXPECT_EQ(converted.outputs[i].quality, 0) << c.file;
      }
    }
  }
}

TEST(ConvertEach, DecodesOncePerShrinkOnLoad) {
  REQUIRE_TESTDATA();
  const std::vector<std::uint8_t> bytes = readBytes(testdataRoot() / "jpeg/junk_jpeg_header.jpg");
  std::map<int, int> decodes;
  // 1024 wide: 300 takes the whole decode, 160 a half, 80 and 70 a quarter, 40 and 30 an eighth.
  each(bytes, {300, 160, 80, 70, 40, 30}, {OutputFormat::Jpeg, 85}, 0, SameSize::skip, &decodes);
  EXPECT_EQ(decodes, (std::map<int, int>{{1, 1}, {2, 1}, {4, 1}, {8, 1}}));

  // Under a byte limit the outputs shrink from their own decode, which is still the only one.
  decodes.clear();
  each(bytes, {300, 160}, {OutputFormat::Jpeg, 85}, 3000, SameSize::skip, &decodes);
  EXPECT_EQ(decodes, (std::map<int, int>{{1, 1}, {2, 1}}));

  // A file kept at its size is decoded all the same, to find damage, at the least cost.
  decodes.clear();
  each(bytes, {0}, {OutputFormat::Jpeg, 85}, 0, SameSize::skip, &decodes);
  EXPECT_EQ(decodes, (std::map<int, int>{{8, 1}}));
}

TEST(ConvertEach, AByteLimitIsMetByQualityThenSize) {
  REQUIRE_TESTDATA();
  const std::vector<std::uint8_t> bytes = readBytes(testdataRoot() / "jpeg/junk_jpeg_header.jpg");
  const OutputFormat formats[] = {OutputFormat::Jpeg, OutputFormat::WebP, OutputFormat::Heic,
                                  OutputFormat::Avif, OutputFormat::Png,  OutputFormat::Bmp};
  for (const OutputFormat format : formats) {
    const bool lossy = format != OutputFormat::Png && format != OutputFormat::Bmp;
    const EncodeOptions options{format, 90};
    const std::size_t plain = each(bytes, {320}, options).outputs.at(0).encoded.size();
    // Roomy, tight and tighter still: a smaller limit never gives a larger file.
    std::size_t previous = SIZE_MAX;
    for (const std::uint64_t limit : {plain * 2, plain * 3 / 4, plain / 3, plain / 10}) {
      const Output output = each(bytes, {320}, options, limit).outputs.at(0);
      const std::string what = "format " + std::to_string(static_cast<int>(format)) + " within " + std::to_string(limit);
      EXPECT_LE(output.encoded.size(), limit) << what;
      EXPECT_LE(output.encoded.size(), previous) << what;
      previous = output.encoded.size();
      // The output is what it claims: its size in its header, and a quality only where there is one.
      const std::optional<Image> decoded = decodeAny(output.encoded);
      ASSERT_TRUE(decoded) << what;
      EXPECT_EQ((Size{decoded->width(), decoded->height()}), output.target) << what;
      if (lossy) {
        EXPECT_GE(output.quality, kLowestFittingQuality) << what;
        EXPECT_LE(output.quality, 90) << what;
      } else {
        EXPECT_EQ(output.quality, 0) << what;
      }
      if (limit == plain * 2 && format != OutputFormat::WebP) {
        // Fits at once: the output of no limit (WebP turns lossy under one).
        EXPECT_EQ(output.encoded.size(), plain) << what;
        EXPECT_EQ(output.target, (Size{320, 240})) << what;
      }
    }
  }
}

TEST(ConvertEach, NothingFitsBelowTheSmallestSize) {
  REQUIRE_TESTDATA();
  const std::vector<std::uint8_t> bytes = readBytes(testdataRoot() / "jpeg/junk_jpeg_header.jpg");
  for (const OutputFormat format : {OutputFormat::Jpeg, OutputFormat::Png}) {
    try {
      each(bytes, {320}, {format, 90}, 100);
      ADD_FAILURE() << "fitted into 100 bytes";
    } catch (const OverLimit& error) {
      EXPECT_NE(std::string(error.what()).find("not even at 16x12"), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace imaging
