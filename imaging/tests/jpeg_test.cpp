/*
 * Checks the JPEG decoder against sample files and against small streams built in memory. Sample
 * files mostly go through decodeFile, which turns an absent image into an exception so that a test
 * can use the result at once, while damaged bytes go straight to codecs::decodeJpeg. Pictures that
 * were encoded separately are compared by mean sample difference with a limit of 6.0, since lossy
 * coding rules out exact equality. Where several faults could refuse the same input, the message
 * text is checked too, to prove that the intended check fired.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/decoders.h"
#include "codecs/jpeg.h"
#include "exif.h"
#include "picture_difference.h"
#include "testing/damaged_jpeg.h"
#include "testing/testdata.h"

namespace imaging {
namespace {

using testing_support::heightInflated;
using testing_support::readBytes;
using testing_support::restartLost;
using testing_support::splicedShort;
using testing_support::testdataRoot;

// A DecodeError passes through unchanged, while an empty result becomes a std::runtime_error. A
// test that expects DecodeError therefore still fails when the decoder merely reports no image.
Image decodeFile(const std::string& relative) {
  const std::vector<std::uint8_t> bytes = readBytes(testdataRoot() / relative);
  std::optional<Image> image = codecs::decodeJpeg(bytes);
  if (!image) throw std::runtime_error("no image in " + relative);
  // The explicit move matters: *image is not a plain local name, so returning it without the move
  // would copy the pixels.
  return std::move(*image);
}

// Expected properties of the decoded picture; the path is relative to the test data root.
struct Variant {
  const char* file;
  int width;
  int height;
  PixelFormat format;
};

TEST(JpegDecoder, DecodesTheCommonVariants) {
  REQUIRE_TESTDATA();
  const Variant variants[] = {
      {"jpeg/hopper.jpg", 128, 128, PixelFormat::Rgb8},                // baseline 4:2:0
      {"jpeg/app13-multiple.jpg", 256, 160, PixelFormat::Rgb8},        // progressive
      {"jpeg/hopper_gray.jpg", 128, 128, PixelFormat::Gray8},
      {"jpeg/hopper_16bit_qtables.jpg", 128, 128, PixelFormat::Rgb8},  // extended sequential
      {"jpeg/iptc.jpg", 640, 480, PixelFormat::Rgb8},                  // 4:2:2
      {"jpeg/testorig.jpg", 227, 149, PixelFormat::Rgb8},              // not a multiple of the MCU
      {"jpeg/testimgari.jpg", 227, 149, PixelFormat::Rgb8},            // arithmetic coding
      {"jpeg/app13.jpg", 4, 4, PixelFormat::Rgb8},                     // restart markers
      {"jpeg/junk_jpeg_header.jpg", 1024, 768, PixelFormat::Rgb8},     // junk between markers
      {"jpeg/jfif_unit_cm.jpg", 1, 1, PixelFormat::Gray8},
      {"jpeg/icc-after-SOF.jpg", 10, 10, PixelFormat::Gray8},
      {"jpeg/pil_sample_cmyk.jpg", 100, 100, PixelFormat::Rgb8},
      {"jpeg/sugarshack.mpo", 640, 480, PixelFormat::Rgb8},  // the first picture of several
  };
  for (const Variant& variant : variants) {
    SCOPED_TRACE(variant.file);
    const Image image = decodeFile(variant.file);
    // Even the file that holds several pictures must give one frame. The check is an ASSERT
    // because the lines below index frames[0].
    ASSERT_EQ(image.frames.size(), 1u);
    EXPECT_EQ(image.width(), variant.width);
    EXPECT_EQ(image.height(), variant.height);
    EXPECT_EQ(image.frames[0].format, variant.format);
    // Ties the buffer to the visible size. A 227x149 picture takes 232x152 samples in whole 8x8
    // blocks, so padding rows left in the buffer would show up here.
    EXPECT_EQ(image.frames[0].pixels.size(), image.frames[0].stride() * variant.height);
  }
}

TEST(JpegDecoder, AdobeCmykLooksLikeItsRgbTwin) {
  REQUIRE_TESTDATA();
  const Image cmyk = decodeFile("jpeg/pil_sample_cmyk.jpg");
  const Image rgb = decodeFile("jpeg/pil_sample_rgb.jpg");
  // The two were separately encoded; Pillow reads them 4.7 apart, uninverted CMYK would be ~200.
  EXPECT_LT(testing::meanDifference(cmyk.frames[0], rgb.frames[0]), 6.0);
}

TEST(JpegDecoder, TwelveBitSamplesAreAClearError) {
  REQUIRE_TESTDATA();
  EXPECT_THROW(decodeFile("jpeg/monkey12.jpg"), DecodeError);
}

TEST(JpegDecoder, EveryOrientationComesOutUpright) {
  REQUIRE_TESTDATA();
  const Image upright = decodeFile("jpeg/hopper.jpg");
  const Image mirrored = decodeFile("exif-orientation/hopper_orientation_2.jpg");
  for (int orientation = 2; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const Image image = decodeFile("exif-orientation/hopper_orientation_" + std::to_string(orientation) + ".jpg");
    // Re-encoded twins differ a little; a wrongly turned picture differs a lot (about 40).
    EXPECT_LT(testing::meanDifference(image.frames[0], upright.frames[0]), 6.0);
    // Once the pixels are turned, the metadata has to say upright, or the next reader would turn
    // them a second time.
    EXPECT_EQ(exifOrientation(image.exif), 1);
  }
  // Control for the limit of 6.0: mirroring an already upright picture again must push the
  // difference above 20, which shows that the comparison can tell a wrong orientation from coding
  // noise.
  EXPECT_GT(testing::meanDifference(orientFrame(mirrored.frames[0], 2), upright.frames[0]), 20.0);

  // The 128x128 picture above cannot reveal swapped dimensions; this non-square one can.
  const Image rectangle = decodeFile("exif-orientation/orientation_rectangle.jpg");
  EXPECT_EQ(rectangle.width(), 1);
  EXPECT_EQ(rectangle.height(), 2);
}

TEST(JpegDecoder, LabelledPhotosReadUprightInEveryOrientation) {
  REQUIRE_TESTDATA();
  const Image landscape = decodeFile("exif-orientation/Landscape_1.jpg");
  // Orientation 1 is the reference and so is left out. EXIF defines the values 1 to 8, so the file
  // numbered 0 tests that a value outside the range leaves the picture as stored.
  for (int orientation : {0, 2, 3, 4, 5, 6, 7, 8}) {
    SCOPED_TRACE(orientation);
    const Image image = decodeFile("exif-orientation/Landscape_" + std::to_string(orientation) + ".jpg");
    ASSERT_EQ(image.width(), 1800);
    ASSERT_EQ(image.height(), 1200);
    // The drawn number differs between the files; everything else lines up.
    EXPECT_LT(testing::meanDifference(image.frames[0], landscape.frames[0]), 6.0);
  }
  const Image portrait = decodeFile("exif-orientation/Portrait_1.jpg");
  for (int orientation : {5, 6, 8}) {
    const Image image = decodeFile("exif-orientation/Portrait_" + std::to_string(orientation) + ".jpg");
    ASSERT_EQ(image.width(), 1200);
    ASSERT_EQ(image.height(), 1800);
    EXPECT_LT(testing::meanDifference(image.frames[0], portrait.frames[0]), 6.0);
  }
}

TEST(JpegDecoder, CarriesExifAndIccWithoutTheOrientationTag) {
  REQUIRE_TESTDATA();
  const Image sample = decodeFile("jpeg/pil_sample_rgb.jpg");
  // An ICC header takes 128 bytes, so this also guards the four index reads below.
  ASSERT_GE(sample.icc.size(), 128u);
  // An ICC profile starts with its own length, big-endian.
  const std::size_t declared =
      std::size_t{sample.icc[0]} << 24 | std::size_t{sample.icc[1]} << 16 | std::size_t{sample.icc[2]} << 8 | sample.icc[3];
  // A profile can be spread over several segments; a lost piece or a leftover segment header would
  // make the real size differ from the declared one.
  EXPECT_EQ(declared, sample.icc.size());
  ASSERT_GE(sample.exif.size(), 8u);
  // The data must start at the TIFF byte order mark, II or MM, with the JPEG segment's "Exif"
  // prefix already removed.
  EXPECT_TRUE(sample.exif[0] == 'I' || sample.exif[0] == 'M');

  const std::vector<std::uint8_t> bytes = readBytes(testdataRoot() / "exif-orientation/empty_gps_ifd.jpg");
  // The reader gives the metadata as stored, with orientation 6. Removing the orientation from a
  // copy yields exactly what decodeJpeg should hand out, and the final inequality proves that the
  // removal changed something.
  const std::vector<std::uint8_t> stored = codecs::JpegReader(bytes).exif();
  ASSERT_EQ(exifOrientation(stored), 6);
  std::vector<std::uint8_t> expected = stored;
  removeExifOrientation(expected);
  const Image turned = *codecs::decodeJpeg(bytes);
  EXPECT_EQ(turned.exif, expected);
  EXPECT_NE(turned.exif, stored);
}

// SOI, a frame header of the given size with three components, a scan header, EOI: enough for
// the header to be read, no pixel data at all.
std::vector<std::uint8_t> headerOnly(int width, int height) {
  // Sizes are stored big-endian in 16 bits: 65500 is 0xFFDC and becomes FF DC. Anything above
  // 65535 would silently lose its high bits.
  return {0xFF, 0xD8,
          0xFF, 0xC0, 0x00, 0x11, 0x08,                       // SOF0, length 17, 8 bits
          std::uint8_t(height >> 8), std::uint8_t(height),
          std::uint8_t(width >> 8), std::uint8_t(width), 0x03,
          0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01,  // Y 2x2, Cb, Cr
          0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00,
          0xFF, 0xD9};
}

TEST(JpegDecoder, RefusesTooManyPixelsFromTheHeader) {
  try {
    // Each side fits its 16-bit field; the product, 4,290,250,000 pixels, is what has to be
    // refused.
    codecs::decodeJpeg(headerOnly(65500, 65500));
    FAIL() << "a 65500x65500 header was accepted";
  } catch (const DecodeError& error) {
    // The stream also lacks tables and data, which is an error of its own, so the word "pixels" is
    // what shows that the size check came first.
    EXPECT_NE(std::string(error.what()).find("pixels"), std::string::npos) << error.what();
  }
}

TEST(JpegDecoder, DamagedDataIsAnErrorNeverAPicture) {
  REQUIRE_TESTDATA();
  const std::vector<std::uint8_t> whole = readBytes(testdataRoot() / "jpeg/hopper.jpg");
  // The cuts run from inside the first markers to just two bytes short, which is the length of the
  // end marker.
  for (std::size_t length : {std::size_t{3}, std::size_t{20}, std::size_t{200}, whole.size() / 2, whole.size() - 2}) {
    SCOPED_TRACE(length);
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_THROW(codecs::decodeJpeg(cut), DecodeError);
  }
  EXPECT_THROW(codecs::decodeJpeg(readBytes(testdataRoot() / "corrupt/truncated_jpeg.jpg")), DecodeError);
  EXPECT_THROW(codecs::decodeJpeg(headerOnly(0, 100)), DecodeError);
  EXPECT_THROW(codecs::decodeJpeg(headerOnly(100, 100)), DecodeError);  // no tables, no data

  std::vector<std::uint8_t> garbage(whole.begin(), whole.begin() + 700);  // header, then noise
  // The remainder modulo 251 stays within 0 to 250, so the noise has no 0xFF byte and cannot form
  // a marker, not even an end marker.
  for (std::size_t i = 0; i < 5000; ++i) garbage.push_back(static_cast<std::uint8_t>(i * 7919 % 251));
  EXPECT_THROW(codecs::decodeJpeg(garbage), DecodeError);
}

TEST(JpegDecoder, DataMissingBehindAValidEndIsAnError) {
  REQUIRE_TESTDATA();
  const struct {
    const char* file;
    // Takes the bytes by value and returns the damaged version, so one sample can serve several
    // kinds of damage.
    std::vector<std::uint8_t> (*damage)(std::vector<std::uint8_t>);
    const char* message;
  } cases[] = {
      {"jpeg/flower.jpg", splicedShort, "damaged JPEG: the data ends before the image is complete"},
      {"jpeg/app13-multiple.jpg", splicedShort, "damaged JPEG: the data ends before the image is complete"},
      {"jpeg/flower.jpg", heightInflated, "damaged JPEG: the data ends before the image is complete"},
      {"jpeg/app13-multiple.jpg", heightInflated, "damaged JPEG: the data ends before the image is complete"},
      {"jpeg/pil_sample_rgb.jpg", restartLost, "damaged JPEG: Corrupt JPEG data: found marker 0xd1 instead of RST0"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.file);
    try {
      codecs::decodeJpeg(testCase.damage(readBytes(testdataRoot() / testCase.file)));
      // ADD_FAILURE lets the remaining cases run; FAIL would leave the test here.
      ADD_FAILURE() << "decoded";
    } catch (const DecodeError& error) {
      // Restart markers run from 0xD0 (RST0) to 0xD7, so the 0xd1 in the last message is RST1
      // arriving where RST0 was due.
      EXPECT_STREQ(error.what(), testCase.message);
    }
  }
}

TEST(JpegDecoder, StrayBytesBeforeAMarkerLoseNothing) {
  REQUIRE_TESTDATA();
  for (const char* file : {"jpeg/junk_jpeg_header.jpg", "corrupt/photoshop-200dpi-broken.jpg"}) {
    SCOPED_TRACE(file);
    // Bytes between markers cost no picture data and must be tolerated, unlike the restart marker
    // mismatch in the test above.
    EXPECT_NO_THROW(codecs::decodeJpeg(readBytes(testdataRoot() / file)));
  }
}

TEST(JpegDecoder, HostileSamplesEndCleanly) {
  REQUIRE_TESTDATA();
  for (const char* file : {"corrupt/photoshop-200dpi-broken.jpg", "corrupt/ultrahdr_truncated.jpg"}) {
    SCOPED_TRACE(file);
    // A picture and a DecodeError are both acceptable here; an exception of another type escapes
    // the catch and fails the test.
    try {
      const std::optional<Image> image = codecs::decodeJpeg(readBytes(testdataRoot() / file));
      if (image) {
        EXPECT_GT(image->width(), 0);
      }
    } catch (const DecodeError&) {
    }
  }
}

}  // namespace
}  // namespace imaging
