/*
 * Checks TIFF decoding through decodeAny, so the choice of decoder is exercised along with the
 * decoding itself. Expected values come from three places: pixels recorded in the tiffSamples
 * table, ImageMagick renderings made during the run, and small pictures that writeTiff creates
 * with libtiff. The table drives both the comparison test and the damage test at the end, so a new
 * row is covered by both. Errors in JPEG data and signed colour are checked down to their exact
 * message.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "decoder_checks.h"
#include "external_tools.h"
#include "picture_difference.h"
#include "pixel_convert.h"
#include "imaging/codec.h"
#include "testing/testdata.h"

namespace imaging {
namespace {

using decoder_checks::PixelProbe;

// The format must hold for each frame of the file, and the tolerance applies to all of its probes.
// A probe names frame, x, y and the expected RGBA; opaque formats expect alpha 255. With an empty
// probe list only size, frame count and format are checked.
struct TiffSample {
  const char* file;
  int width;
  int height;
  std::size_t frames;
  PixelFormat format;
  int tolerance;
  std::vector<PixelProbe> probes;  // values from Pillow unless noted
};

// Built on first use and then shared by the tests that walk it. Tolerance 0 makes rounding matter:
// 480 * 255 / 65535 is 1.87, so the expected 1 holds only if the reduction to 8 bits rounds down;
// rounding to nearest would give 2 and fail.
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

// Takes a bare file name in the tiff folder; the files in the corrupt folder need their path built
// separately.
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
    // Must stop the test on a mismatch, because the probes below index frames by number. The size
    // and format checks only record a failure, so one run can report several differences of a
    // sample.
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

// Gray samples libtiff's RGBA reader refuses, against ImageMagick's rendering: unsigned ones scaled
// from their range, signed ones from their minimum up, floats from 0 to 1, clamped.
TEST(TiffTest, DeepSignedAndFloatGraySamplesMatchImageMagick) {
  REQUIRE_TESTDATA();
  REQUIRE_TOOL("convert");
  // The reader text tells ImageMagick how to interpret the file; empty means by its own format. In
  // the raw case, +8 skips the first 8 bytes, the length of a classic TIFF header, and the rest
  // describes 128 x 128 little-endian 32-bit floats.
  const struct {
    const char* file;
    const char* reader;
  } cases[] = {
      {"12bit.cropped.tif", ""},
      {"16bit.s.tif", ""},
      // ImageMagick refuses the file itself for its missing photometric tag; its raw reader takes
      // the same samples from the one strip.
      {"10ct_32bit_128.tiff", "-size 128x128+8 -depth 32 -endian LSB -define quantum:format=floating-point gray:"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.file);
    const std::optional<Image> image = decodeAny(tiffSample(testCase.file));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->frames.size(), 1u);
    const std::optional<std::vector<std::uint8_t>> rendered =
        testing_tools::renderWithImageMagick(testing_support::testdataRoot() / "tiff" / testCase.file, testCase.reader);
    ASSERT_TRUE(rendered);
    // The rendering is itself an encoded image, so it takes the same way through decodeAny before
    // the two can be compared.
    const std::optional<Image> reference = decodeAny(*rendered);
    ASSERT_TRUE(reference);
    // Both sides become Rgb8 first, since the frames may differ in format and depth. With a peak
    // of 255, 40 dB allows a root mean square error of about 2.55 levels, enough for differences
    // in rounding but not for a wrong scale in a picture of normal contrast.
    EXPECT_GE(testing::psnr(toEightBit(image->frames[0], PixelFormat::Rgb8),
                            toEightBit(reference->frames[0], PixelFormat::Rgb8)),
              40.0);
  }
}

// The brightest of the 12-bit samples, 30 of 4095, keeps its place in the 16-bit range, which the
// near-black 8-bit comparison above cannot tell.
TEST(TiffTest, TwelveBitSamplesKeepTheirLevel) {
  // At 8 bits the brightest sample is 480 * 255 / 65535 = 1.87, so even an all-black result would
  // stay within the 2.55 levels that 40 dB allows. Hence the look at the 16-bit values themselves.
  REQUIRE_TESTDATA();
  const std::optional<Image> image = decodeAny(tiffSample("12bit.cropped.tif"));
  ASSERT_TRUE(image);
  const Frame& frame = image->frames[0];
  // The loop below reads the row bytes as 16-bit values, which is right only for this format, so a
  // different one has to end the test here.
  ASSERT_EQ(frame.format, PixelFormat::Gray16);
  std::uint16_t brightest = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x)
      brightest = std::max(brightest, reinterpret_cast<const std::uint16_t*>(frame.row(y))[x]);
  EXPECT_EQ(brightest, 480);  // 30 * 65535 / 4095, rounded
}

// libjpeg's warnings about lost data inside a JPEG-compressed strip fail the page as they fail a
// JPEG file.
TEST(TiffTest, AJpegStripWithDataMissingIsAnError) {
  REQUIRE_TESTDATA();
  std::vector<std::uint8_t> bytes = tiffSample("hopper_jpg.tif");
  // An end marker early in the first strip's scan data, as a cut-and-mended copy has.
  const std::uint8_t scanMarker[] = {0xFF, 0xDA};
  const auto scan = std::search(bytes.begin(), bytes.end(), std::begin(scanMarker), std::end(scanMarker));
  ASSERT_NE(scan, bytes.end());
  // The two bytes after the marker are a big-endian length that counts itself but not the marker.
  // With 00 0C, for example, the header takes 12 bytes and the compressed data begins 14 bytes
  // after the start of the marker.
  const auto data = scan + 2 + (scan[2] << 8 | scan[3]);
  // FF D9 is JPEG's end-of-image marker. Placed 400 bytes into the data, it leaves the strip's
  // headers intact and cuts off the pixels that follow. The sample must have at least 402 bytes
  // from here on.
  data[400] = 0xFF;
  data[401] = 0xD9;
  // EXPECT_THROW would check only the type. Catching the error by hand allows comparing the
  // message, and the ADD_FAILURE is reached only if nothing was thrown.
  try {
    decodeAny(bytes);
    ADD_FAILURE() << "decoded";
  } catch (const DecodeError& error) {
    EXPECT_STREQ(error.what(), "damaged TIFF: Corrupt JPEG data: premature end of data segment");
  }
}

// A 3 x 2 RGB picture written with libtiff, each pixel a different red level.
std::vector<std::uint8_t> writeTiff(const testing_support::TempDir& folder, int orientation,
                                    std::uint16_t sampleFormat = SAMPLEFORMAT_UINT) {
  // The orientation is part of the name, so one folder can hold a file for each; a second call
  // with the same orientation overwrites the first file.
  const auto path = folder / ("oriented" + std::to_string(orientation) + ".tif");
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
  // bytes can't do.
  EXPECT_NE(tiff, nullptr);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 3);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2);
  // Only the tag changes. The rows below are written in the same order for each orientation, so
  // any turning in the result is the decoder's work.
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
  TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, sampleFormat);
  std::uint8_t rows[2][9] = {{10, 0, 0, 20, 0, 0, 30, 0, 0}, {40, 0, 0, 50, 0, 0, 60, 0, 0}};
  for (std::uint32_t y = 0; y < 2; ++y) EXPECT_EQ(TIFFWriteScanline(tiff, rows[y], y, 0), 1);
  // Closing writes out the directory and whatever is still buffered, so it has to come before the
  // file is read back.
  TIFFClose(tiff);
  return testing_support::readBytes(path);
}

// The RGBA reader would take signed colour samples for unsigned ones and show a wrong picture.
TEST(TiffTest, SignedColourSamplesAreAClearError) {
  const testing_support::TempDir folder;
  try {
    // Orientation 1 leaves the sample format as the only difference from a picture that decodes,
    // so the error can come from nothing else.
    decodeAny(writeTiff(folder, 1, SAMPLEFORMAT_INT));
    ADD_FAILURE() << "decoded";
  } catch (const DecodeError& error) {
    EXPECT_STREQ(error.what(), "invalid TIFF: signed samples are supported in gray images only");
  }
}

// Goes row by row from the top left and reads through rgbaAt, so the list doesn't depend on the
// frame's pixel format.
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
  // The stored rows are 10 20 30 and 40 50 60. Orientation 6 needs a quarter turn clockwise: the
  // left column, read from the bottom, becomes the first row, 40 10, followed by 50 20 and 60 30.
  // Orientations 5 to 8 swap the sides, so the width drops to 2. The height isn't compared by
  // itself, but six levels at the given width leave only one possible value.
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

// The two files from the corrupt folder must throw. The good samples are then damaged by the
// shared helper, which gets the file name along with the bytes.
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
