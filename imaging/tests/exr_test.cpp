/*
 * Checks OpenEXR decoding through decodeAny from two sides: sample files on disk, whose sizes and
 * formats sit in a table, and small files written on the spot with the OpenEXR library, whose
 * pixels are known. The written files go to a temporary folder and come back as bytes, which is
 * what decodeAny takes, so tests that use only those run without the test data. Expected colours
 * come from a separate sRGB formula. The last tests rewrite a header field or feed damaged files,
 * to see that bad input is refused.
 */
#include <ImfRgbaFile.h>
#include <ImfTiledRgbaFile.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "decoder_checks.h"
#include "imaging/codec.h"
#include "testing/testdata.h"

namespace imaging {
namespace {

std::vector<std::uint8_t> exrSample(const std::string& name) {
  return testing_support::readBytes(testing_support::testdataRoot() / "exr" / name);
}

struct ExrSample {
  const char* file;
  int width;  // of the data window
  int height;
  PixelFormat format;  // alpha only when the file has an alpha channel
};

// Built once, on the first call, and shared by reference afterwards. tiled.exr lives in the same
// folder but has no row here, because decoding it must throw.
const std::vector<ExrSample>& exrSamples() {
  static const std::vector<ExrSample> samples = {
      {"AllHalfValues.exr", 256, 256, PixelFormat::Rgb8},
      {"BrightRingsNanInf.exr", 800, 800, PixelFormat::Rgb8},
      {"ColorCodedLevels.exr", 512, 512, PixelFormat::Rgba8},
      {"GrayRampsHorizontal.exr", 800, 800, PixelFormat::Rgb8},
      {"Rec709_YC.exr", 610, 406, PixelFormat::Rgb8},
      {"WideFloatRange.exr", 500, 500, PixelFormat::Rgb8},
      {"comp_b44.exr", 586, 674, PixelFormat::Rgb8},
      {"comp_dwaa_v2.exr", 587, 675, PixelFormat::Rgba8},
      {"comp_rle.exr", 587, 675, PixelFormat::Rgba8},
      {"comp_zips.exr", 587, 675, PixelFormat::Rgba8},
      {"displaywindow_t01.exr", 400, 300, PixelFormat::Rgb8},
      {"displaywindow_t08.exr", 400, 300, PixelFormat::Rgb8},
      {"displaywindow_t09.exr", 400, 300, PixelFormat::Rgb8},
      {"displaywindow_t16.exr", 400, 300, PixelFormat::Rgb8},
      {"lineOrder_decreasing.exr", 237, 119, PixelFormat::Rgba8},
      {"sample.exr", 4, 3, PixelFormat::Rgb8},
      {"stripes.exr", 100, 50, PixelFormat::Rgba8},
      {"test.exr", 10, 20, PixelFormat::Rgb8},
      {"v1.7.test.1.exr", 178, 155, PixelFormat::Rgb8},
      {"v1.7.test.planar.exr", 178, 155, PixelFormat::Rgb8},
  };
  return samples;
}

TEST(ExrTest, DecodesEverySampleAtItsDataWindowSize) {
  REQUIRE_TESTDATA();
  for (const ExrSample& sample : exrSamples()) {
    SCOPED_TRACE(sample.file);
    const auto image = decodeAny(exrSample(sample.file));
    ASSERT_TRUE(image.has_value());
    // Has to stop the test on failure, since frames[0] is read below.
    ASSERT_EQ(image->frames.size(), 1u);
    EXPECT_EQ(image->width(), sample.width);
    EXPECT_EQ(image->height(), sample.height);
    EXPECT_EQ(image->frames[0].format, sample.format);
  }
}

// No other decoder for the format is at hand; two lossless compressions of one picture, read by
// different decompressors, must agree to the byte, and a lossy one must stay close.
TEST(ExrTest, OnePictureUnderDifferentCompressionsDecodesAlike) {
  REQUIRE_TESTDATA();
  const auto rle = decodeAny(exrSample("comp_rle.exr"));
  const auto zips = decodeAny(exrSample("comp_zips.exr"));
  const auto dwaa = decodeAny(exrSample("comp_dwaa_v2.exr"));
  ASSERT_TRUE(rle && zips && dwaa);
  EXPECT_EQ(rle->frames[0].pixels, zips->frames[0].pixels);
  double difference = 0;
  // Bytes promote to int before the subtraction, so 10 - 20 gives -10 and counts as 10 instead of
  // wrapping. The index runs over the RLE picture's size and relies on the DWAA one being as
  // large; the table gives both as 587 x 675 Rgba8.
  for (std::size_t i = 0; i < rle->frames[0].pixels.size(); ++i)
    difference += std::abs(rle->frames[0].pixels[i] - dwaa->frames[0].pixels[i]);
  // The mean difference per channel byte, alpha included: for 587 x 675 x 4 = 1,584,900 bytes the
  // sum must stay under 4,754,700.
  EXPECT_LT(difference / static_cast<double>(rle->frames[0].pixels.size()), 3.0);
}

// The standard sRGB curve, written out here independently of the decoder.
std::uint8_t srgb(double linear) {
  // Clamping first sends negative light to 0 and anything above 1 to 255. Linear 0.5 takes the
  // power branch and gives about 0.7354, so 188; 0.002 takes the straight one, 0.02584, so 7. NaN
  // must not be passed in, as clamping leaves it NaN and rounding it has no defined result.
  const double clamped = std::clamp(linear, 0.0, 1.0);
  const double encoded = clamped <= 0.0031308 ? 12.92 * clamped : 1.055 * std::pow(clamped, 1 / 2.4) - 0.055;
  return static_cast<std::uint8_t>(std::lround(encoded * 255));
}

struct LinearPixel {
  float r, g, b, a;
};

// Imf::Rgba holds half floats, so each channel is rounded here. NaN and infinity survive the
// conversion, which the mapping test depends on.
std::vector<Imf::Rgba> halfPixels(const std::vector<LinearPixel>& pixels) {
  std::vector<Imf::Rgba> out;
  for (const LinearPixel& p : pixels) out.emplace_back(p.r, p.g, p.b, p.a);
  return out;
}

// Expects width x height pixels, row by row from the top, because the frame buffer points straight
// into the vector.
std::vector<std::uint8_t> writeScanlineExr(const std::filesystem::path& path, int width, int height,
                                           const std::vector<Imf::Rgba>& pixels) {
  {
    // The inner scope matters: the file is completed and closed by its destructor, so reading it
    // back before the brace could give an incomplete file.
    Imf::RgbaOutputFile file(path.c_str(), width, height, Imf::WRITE_RGBA);
    // OpenEXR counts these strides in pixels, not bytes: 1 to the next column, width to the next
    // row.
    file.setFrameBuffer(pixels.data(), 1, static_cast<std::size_t>(width));
    file.writePixels(height);
  }
  return testing_support::readBytes(path);
}

TEST(ExrTest, MapsLinearLightToSrgbBytes) {
  const testing_support::TempDir folder;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  // Colour is stored premultiplied: the last two pixels are half-covered 0.5 and 0.18 grey.
  const std::vector<LinearPixel> linear = {
      {0.0f, 1.0f, 0.5f, 1.0f},   {0.18f, 0.002f, 2.0f, 1.0f}, {nan, -1.0f, infinity, 1.0f},
      {0.25f, 0.25f, 0.25f, 0.5f}, {0.09f, 0.09f, 0.09f, 0.5f}, {0.3f, 0.3f, 0.3f, 0.0f},
  };
  // The width of 6 has to match the number of entries in linear.
  const auto image = decodeAny(writeScanlineExr(folder / "ramp.exr", 6, 1, halfPixels(linear)));
  ASSERT_TRUE(image.has_value());
  const Frame& frame = image->frames[0];
  ASSERT_EQ(frame.format, PixelFormat::Rgba8);
  // What the file holds after rounding to half floats.
  const auto stored = [](float value) { return static_cast<double>(static_cast<float>(half(value))); };
  // Colour is divided by alpha before the curve: 0.25 / 0.5 = 0.5 gives 188, and alpha 0.5 x 255 =
  // 127.5 rounds to 128. Zero alpha has nothing to divide by, so the stored 0.3 is expected to
  // become 0. NaN is expected as 0 and infinity as 255.
  const Rgba expected[] = {
      {srgb(0), 255, srgb(0.5), 255},
      {srgb(stored(0.18f)), srgb(stored(0.002f)), 255, 255},
      {0, 0, 255, 255},
      {srgb(0.5), srgb(0.5), srgb(0.5), 128},
      {srgb(stored(0.09f) / 0.5), srgb(stored(0.09f) / 0.5), srgb(stored(0.09f) / 0.5), 128},
      {0, 0, 0, 0},
  };
  for (int x = 0; x < 6; ++x)
    EXPECT_TRUE(decoder_checks::sameRgba(decoder_checks::rgbaAt(frame, x, 0), expected[x], 1))
        << x << ": " << decoder_checks::describe(decoder_checks::rgbaAt(frame, x, 0)) << " instead of "
        << decoder_checks::describe(expected[x]);
}

// A 45 x 23 gradient in 16 x 16 tiles, red across and green down, so the edge tiles are partial.
constexpr int kTiledWidth = 45;
constexpr int kTiledHeight = 23;

// Dividing by the size minus one makes the last column and row exactly 1.0 (44 / 44 and 22 / 22),
// so the corners can be compared without tolerance.
std::vector<std::uint8_t> writeTiledExr(const std::filesystem::path& path) {
  std::vector<Imf::Rgba> pixels;
  for (int y = 0; y < kTiledHeight; ++y)
    for (int x = 0; x < kTiledWidth; ++x)
      pixels.emplace_back(x / float(kTiledWidth - 1), y / float(kTiledHeight - 1), 0.0f, 1.0f);
  {
    // Only RGB is written, so the alpha of 255 expected by the reader test has to be filled in by
    // the decoder.
    Imf::TiledRgbaOutputFile file(path.c_str(), kTiledWidth, kTiledHeight, 16, 16, Imf::ONE_LEVEL, Imf::ROUND_DOWN,
                                  Imf::WRITE_RGB);
    file.setFrameBuffer(pixels.data(), 1, kTiledWidth);
    // Both tile ranges include their ends. 45 x 23 makes 3 x 2 tiles; the last column is 13 pixels
    // wide and the last row 7 high.
    file.writeTiles(0, file.numXTiles() - 1, 0, file.numYTiles() - 1);
  }
  return testing_support::readBytes(path);
}

TEST(ExrTest, ReadsTiledFilesWithPartialEdgeTiles) {
  const testing_support::TempDir folder;
  const auto image = decodeAny(writeTiledExr(folder / "tiled.exr"));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width(), kTiledWidth);
  EXPECT_EQ(image->height(), kTiledHeight);
  // This corner lies in the tile that is cut in both directions, the next one in a tile cut only
  // in height.
  EXPECT_EQ(decoder_checks::rgbaAt(image->frames[0], kTiledWidth - 1, kTiledHeight - 1), (Rgba{255, 255, 0, 255}));
  EXPECT_EQ(decoder_checks::rgbaAt(image->frames[0], 0, kTiledHeight - 1), (Rgba{0, 255, 0, 255}));
}

// A valid small file whose data window is then rewritten to a huge one, as a damaged or hostile
// file would claim.
TEST(ExrTest, RefusesAHugeDataWindowBeforeAllocating) {
  const testing_support::TempDir folder;
  std::vector<std::uint8_t> bytes = writeScanlineExr(folder / "small.exr", 2, 2, std::vector<Imf::Rgba>(4));
  const std::string name = "dataWindow";
  const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
  ASSERT_NE(at, bytes.end());
  // An attribute is its name, a zero byte, its type name, a zero byte, a four-byte size and then
  // the value, so the box starts 10 + 1 + 5 + 1 + 4 = 21 bytes after the match. It holds xMin,
  // yMin, xMax and yMax, four bytes each, which puts the maxima at 8 and 12.
  const auto value = at + static_cast<std::ptrdiff_t>(name.size() + 1 + std::strlen("box2i") + 1 + 4);
  struct Case {
    std::int32_t maxX, maxY;
  };
  // The minima stay 0 and the maxima are inclusive, so the windows claim 2 x 2,000,000,001,
  // 100,001 x 100,001 and a width of -4. Each pass overwrites both maxima, so no case leaks into
  // the next.
  for (const Case c : {Case{1, 2'000'000'000}, Case{100'000, 100'000}, Case{-5, 1}}) {
    std::memcpy(&*(value + 8), &c.maxX, 4);
    std::memcpy(&*(value + 12), &c.maxY, 4);
    EXPECT_THROW(decodeAny(bytes), DecodeError) << c.maxX << " x " << c.maxY;
  }
}

TEST(ExrTest, DamagedFilesGiveAnErrorOrAnImage) {
  REQUIRE_TESTDATA();
  for (const char* name : {"exr_comp_early_eof_piz.exr", "exr_comp_invalid_unknown.exr", "exr_comp_short_decode_piz.exr",
                           "exr_unfinished_multipart.exr", "exr_invalid.exr"}) {
    decoder_checks::expectHandled(testing_support::readBytes(testing_support::testdataRoot() / "corrupt" / name), name);
  }
  // A chunk table that promises more tiles than the file holds.
  EXPECT_THROW(decodeAny(exrSample("tiled.exr")), DecodeError);
  for (const char* name : {"sample.exr", "test.exr", "stripes.exr", "tiled.exr"})
    decoder_checks::expectDamageIsHandled(exrSample(name), name);
  // tiled.exr fails even undamaged, so a tiled file that decodes when whole is damaged too.
  const testing_support::TempDir folder;
  decoder_checks::expectDamageIsHandled(writeTiledExr(folder / "tiled.exr"), "a tiled file");
}

}  // namespace
}  // namespace imaging
