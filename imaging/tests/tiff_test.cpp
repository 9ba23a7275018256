#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>
#include <vector>

#include "decoder_checks.h"
#include "imaging/codec.h"
#include "testing/testdata.h"

namespace imaging {
namespace {

using decoder_checks::PixelProbe;

struct TiffSample {
  const char* file;
  int width;
  int height;
  std::size_t frames;
  PixelFormat format;
  int tolerance;
  std::vector<PixelProbe> probes;  // values from Pillow unless noted
};

const std::vector<TiffSample>& tiffSamples() {
  static const std::vector<TiffSample> samples = {
      // 16-bit samples (480, 371 and 393 here, as Pillow reads them) come out as value * 255 / 65535,
      // rounded down.
      {"16bit.MM.cropped.tif", 64, 64, 1, PixelFormat::Gray8, 0,
       {{0, 0, 0, {1, 1, 1, 255}}, {0, 32, 32, {1, 1, 1, 255}}, {0, 21, 42, {1, 1, 1, 255}}}},
      {"16bit.MM.deflate.tif", 64, 64, 1, PixelFormat::Gray8, 0,
       {{0, 0, 0, {1, 1, 1, 255}}, {0, 32, 32, {1, 1, 1, 255}}, {0, 21, 42, {1, 1, 1, 255}}}},
      {"compression.tif", 10, 10, 2, PixelFormat::Gray8, 0,
       {{0, 0, 0, {0, 0, 0, 255}}, {0, 3, 6, {255, 255, 255, 255}}, {1, 9, 9, {92, 92, 92, 255}},
        {1, 3, 6, {230, 230, 230, 255}}}},
      {"copyleft.tiff", 220, 220, 1, PixelFormat::Rgb8, 0,
       {{0, 0, 0, {255, 255, 255, 255}}, {0, 73, 146, {0, 0, 0, 255}}}},
      {"hopper.tif", 128, 128, 1, PixelFormat::Rgb8, 0,
       {{0, 0, 0, {20, 21, 67, 255}}, {0, 64, 64, {173, 70, 55, 255}}, {0, 127, 127, {134, 160, 209, 255}}}},
      {"hopper2.tif", 128, 128, 1, PixelFormat::Gray8, 0,
       {{0, 64, 64, {85, 85, 85, 255}}, {0, 127, 127, {170, 170, 170, 255}}}},
      {"hopper4I.tif", 128, 128, 1, PixelFormat::Gray8, 0,
       {{0, 0, 0, {17, 17, 17, 255}}, {0, 64, 64, {102, 102, 102, 255}}, {0, 127, 127, {153, 153, 153, 255}}}},
      {"hopper_bigtiff.tif", 128, 128, 1, PixelFormat::Rgb8, 0,
       {{0, 0, 0, {20, 21, 67, 255}}, {0, 127, 127, {134, 160, 209, 255}}}},
      {"hopper_g4.tif", 128, 128, 1, PixelFormat::Gray8, 0,
       {{0, 0, 0, {0, 0, 0, 255}}, {0, 64, 64, {255, 255, 255, 255}}}},
      {"hopper_jpg.tif", 128, 128, 1, PixelFormat::Rgb8, 0,
       {{0, 0, 0, {20, 20, 70, 255}}, {0, 64, 64, {173, 70, 55, 255}}, {0, 127, 127, {131, 160, 212, 255}}}},
      {"hopper_lzw.tif", 128, 128, 1, PixelFormat::Rgb8, 0,
       {{0, 0, 0, {20, 21, 67, 255}}, {0, 42, 85, {16, 12, 13, 255}}}},
      {"hopper_webp.tif", 128, 128, 1, PixelFormat::Rgb8, 0,
       {{0, 0, 0, {21, 21, 60, 255}}, {0, 64, 64, {169, 83, 50, 255}}}},
      // The third page is 20 x 20 and is left out.
      {"multipage.tiff", 10, 10, 2, PixelFormat::Rgb8, 0,
       {{0, 0, 0, {0, 128, 0, 255}}, {1, 5, 5, {255, 0, 0, 255}}}},
      {"pil136.tiff", 55, 43, 1, PixelFormat::Rgba8, 1,
       {{0, 0, 0, {0, 0, 0, 0}}, {0, 27, 21, {0, 0, 0, 255}}}},
      // Associated alpha, undone after the reduction to 8 bits: faint pixels lose colour precision.
      {"tiff_16bit_RGBa.tiff", 100, 40, 1, PixelFormat::Rgba8, 3,
       {{0, 0, 0, {0, 0, 0, 0}}, {0, 50, 20, {44, 31, 31, 81}}, {0, 99, 39, {84, 69, 58, 188}}}},
      {"tiff_strip_cmyk_16l_jpeg.tif", 100, 100, 1, PixelFormat::Rgb8, 1,
       {{0, 0, 0, {255, 13, 25, 255}}, {0, 50, 50, {1, 4, 5, 255}}}},
      {"tiff_strip_cmyk_jpeg.tif", 100, 100, 1, PixelFormat::Rgb8, 1,
       {{0, 0, 0, {255, 13, 25, 255}}, {0, 50, 50, {1, 4, 5, 255}}}},
      {"tiff_strip_planar_16bit_RGB.tiff", 100, 40, 1, PixelFormat::Rgb8, 1,
       {{0, 50, 20, {14, 10, 10, 255}}, {0, 99, 39, {62, 51, 43, 255}}, {0, 33, 26, {40, 22, 15, 255}}}},
      {"tiff_tiled_planar_16bit_RGB.tiff", 100, 40, 1, PixelFormat::Rgb8, 1,
       {{0, 50, 20, {14, 10, 10, 255}}, {0, 99, 39, {62, 51, 43, 255}}, {0, 33, 26, {40, 22, 15, 255}}}},
      {"tiff_strip_ycbcr_jpeg_2x2_sampling.tif", 480, 360, 1, PixelFormat::Rgb8, 0,
       {{0, 0, 0, {148, 124, 98, 255}}, {0, 240, 180, {255, 157, 108, 255}}, {0, 160, 240, {63, 96, 17, 255}}}},
      {"tiff_tiled_ycbcr_jpeg_2x2_sampling.tif", 480, 360, 1, PixelFormat::Rgb8, 0,
       {{0, 0, 0, {148, 124, 98, 255}}, {0, 240, 180, {255, 157, 108, 255}}, {0, 160, 240, {63, 97, 11, 255}}}},
      // CIELab goes through libtiff's own colorimetry, which is not an ICC conversion; only the size is checked.
      {"hopper.Lab.tif", 128, 128, 1, PixelFormat::Rgb8, 0, {}},
  };
  return samples;
}

std::vector<std::uint8_t> tiffSample(const std::string& name) {
  return testing_support::readBytes(testing_support::testdataRoot() / "tiff" / name);
}

TEST(TiffTest, DecodesEverySampleLikeAnIndependentDecoder) {
  REQUIRE_TESTDATA();
  for (const TiffSample& sample : tiffSamples()) {
    SCOPED_TRACE(sample.file);
    const auto image = decodeAny(tiffSample(sample.file));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width(), sample.width);
    EXPECT_EQ(image->height(), sample.height);
    ASSERT_EQ(image->frames.size(), sample.frames);
    for (const Frame& frame : image->frames) EXPECT_EQ(frame.format, sample.format);
    for (const PixelProbe& probe : sample.probes) {
      const Rgba actual = decoder_checks::rgbaAt(image->frames[probe.frame], probe.x, probe.y);
      EXPECT_TRUE(decoder_checks::sameRgba(actual, probe.expected, sample.tolerance))
          << "frame " << probe.frame << " at " << probe.x << "," << probe.y << ": " << decoder_checks::describe(actual)
          << " instead of " << decoder_checks::describe(probe.expected);
    }
  }
}

// Variants libtiff's RGBA reader does not take, or that we refuse rather than show wrongly.
TEST(TiffTest, UnsupportedVariantsFailCleanly) {
  REQUIRE_TESTDATA();
  for (const char* file : {"10ct_32bit_128.tiff", "12bit.cropped.tif", "16bit.s.tif"}) {
    try {
      decodeAny(tiffSample(file));
      ADD_FAILURE() << file << " decoded";
    } catch (const DecodeError& error) {
      EXPECT_EQ(std::string(error.what()).rfind("invalid TIFF: ", 0), 0u) << error.what();
    }
  }
}

// A 3 x 2 RGB picture written with libtiff, each pixel a different red level.
std::vector<std::uint8_t> writeTiff(const testing_support::TempDir& folder, int orientation) {
  const auto path = folder / ("oriented" + std::to_string(orientation) + ".tif");
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  EXPECT_NE(tiff, nullptr);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 3);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
  std::uint8_t rows[2][9] = {{10, 0, 0, 20, 0, 0, 30, 0, 0}, {40, 0, 0, 50, 0, 0, 60, 0, 0}};
  for (std::uint32_t y = 0; y < 2; ++y) EXPECT_EQ(TIFFWriteScanline(tiff, rows[y], y, 0), 1);
  TIFFClose(tiff);
  return testing_support::readBytes(path);
}

std::vector<int> redLevels(const Frame& frame) {
  std::vector<int> levels;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) levels.push_back(decoder_checks::rgbaAt(frame, x, y)[0]);
  return levels;
}

TEST(TiffTest, TurnsThePictureUprightByItsOrientation) {
  const testing_support::TempDir folder;
  struct Case {
    int orientation;
    int width;
    std::vector<int> upright;  // red levels row by row as a viewer shows them
  };
  const Case cases[] = {
      {1, 3, {10, 20, 30, 40, 50, 60}}, {2, 3, {30, 20, 10, 60, 50, 40}}, {3, 3, {60, 50, 40, 30, 20, 10}},
      {4, 3, {40, 50, 60, 10, 20, 30}}, {5, 2, {10, 40, 20, 50, 30, 60}}, {6, 2, {40, 10, 50, 20, 60, 30}},
      {7, 2, {60, 30, 50, 20, 40, 10}}, {8, 2, {30, 60, 20, 50, 10, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("orientation " + std::to_string(c.orientation));
    const auto image = decodeAny(writeTiff(folder, c.orientation));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width(), c.width);
    EXPECT_EQ(redLevels(image->frames[0]), c.upright);
  }
}

TEST(TiffTest, DamagedFilesGiveAnErrorOrAnImage) {
  REQUIRE_TESTDATA();
  for (const char* name : {"oom-225817ca0f8c663be7ab4b9e717b02c661e66834.tif", "seek_too_large.tif"}) {
    const auto bytes = testing_support::readBytes(testing_support::testdataRoot() / "corrupt" / name);
    EXPECT_THROW(decodeAny(bytes), DecodeError) << name;
  }
  for (const TiffSample& sample : tiffSamples())
    decoder_checks::expectDamageIsHandled(tiffSample(sample.file), sample.file);
}

}  // namespace
}  // namespace imaging
