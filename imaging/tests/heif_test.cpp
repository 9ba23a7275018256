#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "codecs/decoders.h"
#include "decoder_checks.h"
#include "decoder_samples.h"
#include "exif.h"
#include "external_tools.h"
#include "image_fixtures.h"
#include "imaging/codec.h"
#include "imaging/encode.h"
#include "picture_difference.h"
#include "pixel_convert.h"
#include "sample_comparison.h"
#include "testing/testdata.h"

namespace imaging {
namespace {

namespace fs = std::filesystem;
using sample_comparison::decodeFile;
using testing_tools::runTool;

fs::path sample(const std::string& file) { return testing_support::testdataRoot() / file; }

std::string quoted(const fs::path& path) { return std::string("'").append(path.string()).append("'"); }

// The name of the table row whose signature test takes the bytes first.
std::string acceptingRow(Bytes bytes) {
  for (const Decoder& decoder : decoders())
    if (decoder.sniff(bytes)) return std::string(decoder.name);
  return "none";
}

Frame rgba(const Frame& frame) { return toEightBit(frame, PixelFormat::Rgba8); }

// Gentle gradients, which a lossy coder keeps close: red across, green down, blue constant.
Frame smoothFrame(int width, int height, PixelFormat format) {
  Frame frame = Frame::allocate(width, height, format);
  const int channels = channelCount(format);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* pixel = frame.row(y) + static_cast<std::size_t>(x) * channels;
      pixel[0] = static_cast<std::uint8_t>(40 + x * 160 / width);
      pixel[1] = static_cast<std::uint8_t>(60 + y * 140 / height);
      pixel[2] = 128;
      if (channels == 4) pixel[3] = 255;
    }
  return frame;
}

// A small picture of ours as HEIC or AVIF.
std::vector<std::uint8_t> encoded(OutputFormat format, const Image& image, int quality = 90) {
  return format == OutputFormat::Heic ? encodeHeic(image, quality) : encodeAvif(image, quality);
}

// ---- decoding the samples ------------------------------------------------------------------

std::vector<fs::path> heifAndAvifSamples() {
  std::vector<fs::path> files = samples::filesIn("heif");
  const std::vector<fs::path> avif = samples::filesIn("avif");
  files.insert(files.end(), avif.begin(), avif.end());
  return files;
}

// libheif's own converter is the reference: the pictures must agree pixel for pixel, 16-bit ones
// within a step of their 8-bit rounding. Of a file of several pictures it writes the first, which
// in these samples is the primary one, as name-1.png.
TEST(HeifDecoderTest, EverySampleMatchesHeifConvert) {
  REQUIRE_TESTDATA();
  REQUIRE_TOOL("heif-convert");
  testing_support::TempDir dir;
  for (const fs::path& file : heifAndAvifSamples()) {
    const std::string name = file.filename().string();
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> bytes = testing_support::readBytes(file);
    const std::string expectedRow = std::string(reinterpret_cast<const char*>(bytes.data()) + 8, 4) == "avif" ? "AVIF" : "HEIF";
    EXPECT_EQ(acceptingRow(bytes), expectedRow);

    const fs::path reference = dir / (file.stem().string() + ".png");
    ASSERT_TRUE(runTool("heif-convert --quiet " + quoted(file) + " " + quoted(reference) + " >/dev/null"));
    const fs::path written = fs::exists(reference) ? reference : dir / (file.stem().string() + "-1.png");
    const Frame expected = rgba(decodeFile(written).frames.front());
    const Image image = decodeFile(file);
    ASSERT_EQ(image.frames.size(), 1u);
    const Frame actual = rgba(image.frames.front());
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    int mismatches = 0;
    for (int y = 0; y < actual.height && mismatches < 3; ++y)
      for (int x = 0; x < actual.width && mismatches < 3; ++x)
        if (!decoder_checks::sameRgba(decoder_checks::rgbaAt(actual, x, y), decoder_checks::rgbaAt(expected, x, y), 1)) {
          ++mismatches;
          ADD_FAILURE() << "at " << x << "," << y << ": " << decoder_checks::describe(decoder_checks::rgbaAt(actual, x, y))
                        << " vs heif-convert " << decoder_checks::describe(decoder_checks::rgbaAt(expected, x, y));
        }
  }
}

struct SampleCase {
  const char* file;
  PixelFormat format;
  int width, height;
};

TEST(HeifDecoderTest, DepthAlphaMonochromeGridAndRotationGiveTheirFormatAndUprightSize) {
  REQUIRE_TESTDATA();
  const SampleCase cases[] = {
      {"heif/libheif_colors-no-alpha.heic", PixelFormat::Rgb8, 64, 64},
      {"heif/libheif_colors-with-alpha.heic", PixelFormat::Rgba8, 64, 64},
      {"avif/microsoft_bbb_alpha_inverted.avif", PixelFormat::Rgba8, 3840, 2160},
      {"avif/linku_fox.profile0.10bpc.yuv420.avif", PixelFormat::Rgba16, 1204, 800},
      {"avif/linku_fox.profile2.12bpc.yuv444.avif", PixelFormat::Rgba16, 1204, 800},
      {"avif/microsoft_Chimera_10bit_cropped_to_1920x1008.avif", PixelFormat::Rgba16, 1920, 1008},
      {"avif/linku_fox.profile0.8bpc.yuv420.monochrome.avif", PixelFormat::Rgb8, 1204, 800},
      {"avif/linku_fox.profile0.8bpc.yuv420.odd-width.odd-height.avif", PixelFormat::Rgb8, 1203, 799},
      {"avif/microsoft_Summer_in_Tomsk_720p_5x4_grid.avif", PixelFormat::Rgb8, 6400, 2880},
      {"avif/microsoft_Ronda_rotate90.avif", PixelFormat::Rgb8, 1080, 1920},
  };
  for (const SampleCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<std::uint8_t> bytes = testing_support::readBytes(sample(c.file));
    const Image image = decodeFile(sample(c.file));
    ASSERT_EQ(image.frames.size(), 1u);
    EXPECT_EQ(image.frames[0].format, c.format);
    EXPECT_EQ(image.width(), c.width);
    EXPECT_EQ(image.height(), c.height);
    EXPECT_EQ(probeSize(bytes), (Size{c.width, c.height})) << "the header tells the same upright size";
  }
}

TEST(HeifDecoderTest, DeepPicturesUseTheWholeSixteenBitRangeAndAreOpaque) {
  REQUIRE_TESTDATA();
  const Image image = decodeFile(sample("avif/linku_fox.profile2.12bpc.yuv444.avif"));
  const Frame& frame = image.frames.front();
  ASSERT_EQ(frame.format, PixelFormat::Rgba16);
  const auto* samples16 = reinterpret_cast<const std::uint16_t*>(frame.pixels.data());
  std::uint16_t brightest = 0;
  for (std::size_t i = 0; i < frame.pixels.size() / 2; i += 4) {
    ASSERT_EQ(samples16[i + 3], 65535) << "pixel " << i / 4;
    brightest = std::max({brightest, samples16[i], samples16[i + 1], samples16[i + 2]});
  }
  // Left at 12 bits the brightest sample could not pass 4095.
  EXPECT_GT(brightest, 60000);
}

// These files store the picture turned and mirrored, or larger than shown, and say how to display
// it; applied once, both give the plain file's picture (the crop a part of it).
TEST(HeifDecoderTest, RotationMirrorAndCropAreAppliedOnce) {
  REQUIRE_TESTDATA();
  const Frame plain = rgba(decodeFile(sample("avif/linku_kimono.avif")).frames.front());
  const Frame turned = rgba(decodeFile(sample("avif/linku_kimono.mirror-vertical.rotate270.avif")).frames.front());
  ASSERT_EQ(turned.width, plain.width);
  ASSERT_EQ(turned.height, plain.height);
  EXPECT_GT(testing::psnr(turned, plain), 30.0);
  // Applied twice, or not at all, the picture would be a quarter-turned mirror image of itself.
  for (int orientation = 2; orientation <= 8; ++orientation) {
    const Frame wrong = orientFrame(plain, orientation);
    if (wrong.width == turned.width) {
      EXPECT_LT(testing::psnr(turned, wrong), 20.0) << orientation;
    }
  }

  // The clean aperture: 385 by 330, centred 103 right of and 308 above the picture's centre.
  const Frame cropped = rgba(decodeFile(sample("avif/linku_kimono.crop.avif")).frames.front());
  ASSERT_EQ(cropped.width, 385);
  ASSERT_EQ(cropped.height, 330);
  const int left = (plain.width - 385 + 1) / 2 + 103;  // the half-pixel centre rounds up
  const int top = (plain.height - 330) / 2 - 308;
  Frame byHand = Frame::allocate(385, 330, PixelFormat::Rgba8);
  for (int y = 0; y < 330; ++y)
    std::memcpy(byHand.row(y), plain.row(top + y) + static_cast<std::size_t>(left) * 4, byHand.stride());
  EXPECT_EQ(cropped.pixels, byHand.pixels) << "the same coded picture, cropped";
}

// Big-endian TIFF with two IFD0 entries: Make = "Acme" (ASCII, 5 bytes at offset 38) and
// Orientation = 6, a quarter turn clockwise.
const std::vector<std::uint8_t> kExifWithOrientation = {
    'M', 'M', 0, 42, 0, 0, 0, 8,                // header, IFD0 at 8
    0, 2,                                       // two entries
    0x01, 0x0f, 0, 2, 0, 0, 0, 5, 0, 0, 0, 38,  // Make, ASCII, 5 bytes at 38
    0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0,   // Orientation, SHORT, 6
    0, 0, 0, 0,                                 // no next IFD
    'A', 'c', 'm', 'e', 0};

// The samples' EXIF, where any, has no orientation and none carries an ICC profile, so a file of
// ours stands in: its picture is stored upright with an orientation entry that must not turn it.
TEST(HeifDecoderTest, KeepsExifWithoutItsOrientationSoNothingTurnsTwice) {
  REQUIRE_TESTDATA();
  const Image rotated = decodeFile(sample("avif/microsoft_Ronda_rotate90.avif"));
  ASSERT_GE(rotated.exif.size(), 8u);
  EXPECT_TRUE(rotated.exif[0] == 'I' || rotated.exif[0] == 'M') << "the TIFF structure, without any prefix";

  Image image = fixtures::singleFrameImage(smoothFrame(40, 30, PixelFormat::Rgb8));
  image.exif = kExifWithOrientation;
  const std::optional<Image> decoded = decodeAny(encodeHeic(image, 90));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width(), 40);
  EXPECT_EQ(decoded->height(), 30);
  EXPECT_EQ(exifOrientation(decoded->exif), 1);
  std::vector<std::uint8_t> withoutOrientation = kExifWithOrientation;
  removeExifOrientation(withoutOrientation);
  EXPECT_EQ(decoded->exif, withoutOrientation);
}

// The damaged files of libheif's and Apple's suites: a clean failure or a picture, never more.
TEST(HeifDecoderTest, DamagedFilesFailCleanly) {
  REQUIRE_TESTDATA();
  for (const fs::path& file : samples::filesIn("corrupt")) {
    const std::string name = file.filename().string();
    if (!name.starts_with("libheif_") && !name.starts_with("apple_")) continue;
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> bytes = testing_support::readBytes(file);
    samples::expectFailsCleanly(decodeAny, bytes);
    (void)probeSize(bytes);
  }
  samples::expectTruncationsFailCleanly("heif", decodeAny);
  for (const char* small : {"heif/libheif_colors-with-alpha.heic", "heif/libheif_avif32.heif"})
    decoder_checks::expectDamageIsHandled(testing_support::readBytes(sample(small)), small);
}

// Every 'ispe' box of the bytes set to this size: the header then declares a picture its coded
// data does not hold.
std::vector<std::uint8_t> withDeclaredSize(std::vector<std::uint8_t> bytes, std::uint32_t width, std::uint32_t height) {
  const std::string text(bytes.begin(), bytes.end());
  for (std::size_t at = text.find("ispe"); at != std::string::npos; at = text.find("ispe", at + 1)) {
    std::uint8_t* size = bytes.data() + at + 8;  // after the box type, its version and flags
    for (int i = 0; i < 4; ++i) {
      size[i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
      size[4 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
  }
  return bytes;
}

TEST(HeifDecoderTest, RefusesAPictureOverThePixelLimitFromItsHeader) {
  const std::vector<std::uint8_t> bytes =
      withDeclaredSize(encodeHeic(fixtures::singleFrameImage(fixtures::patternFrame(16, 16, PixelFormat::Rgb8)), 50),
                       20000, 20000);
  try {
    (void)decodeAny(bytes);
    ADD_FAILURE() << "no error";
  } catch (const DecodeError& error) {
    EXPECT_STREQ(error.what(), "invalid HEIF: 20000x20000 is more than 268435456 pixels");
  }
  EXPECT_FALSE(probeSize(bytes).has_value());
}

TEST(HeifDecoderTest, NoOtherFormatsSamplesAreTaken) {
  REQUIRE_TESTDATA();
  for (const auto& folder : fs::directory_iterator(testing_support::testdataRoot())) {
    const std::string name = folder.path().filename().string();
    if (!folder.is_directory() || name == "heif" || name == "avif" || name == "corrupt" || name == "LICENSES") continue;
    for (const fs::path& path : samples::filesIn(name)) {
      const std::vector<std::uint8_t> bytes = testing_support::readBytes(path);
      EXPECT_FALSE(codecs::sniffHeif(bytes)) << path;
      EXPECT_FALSE(codecs::sniffAvif(bytes)) << path;
    }
  }
}

TEST(HeifDecoderTest, OtherBoxFilesAreNotTaken) {
  const auto ftyp = [](const std::string& brands) {
    const std::string box = std::string("\0\0\0", 3) + static_cast<char>(8 + brands.size()) + "ftyp" + brands;
    return std::vector<std::uint8_t>(box.begin(), box.end());
  };
  EXPECT_EQ(acceptingRow(ftyp(std::string("isom\0\0\2\0isomiso2mp41", 20))), "none");  // an MP4 video
  EXPECT_EQ(acceptingRow(ftyp(std::string("mif1\0\0\0\0mif1heic", 16))), "HEIF");
  EXPECT_EQ(acceptingRow(ftyp(std::string("mif1\0\0\0\0mif1avif", 16))), "AVIF");
}

// ---- encoding ------------------------------------------------------------------------------------

struct EncoderCase {
  OutputFormat format;
  const char* row;
  const char* majorBrand;
};

// The coded picture's chroma subsampling and luma depth, read from its decoder configuration box.
struct Coded {
  std::string subsampling;
  int lumaBits = 0;
};

Coded codedForm(const std::vector<std::uint8_t>& bytes) {
  const std::string text(bytes.begin(), bytes.end());
  if (const std::size_t hvcC = text.find("hvcC"); hvcC != std::string::npos && hvcC + 22 < bytes.size()) {
    // After the version, profile, compatibility flags (4), constraint flags (6), level,
    // segmentation (2) and parallelism come chroma_format_idc and the luma depth.
    const std::uint8_t* box = bytes.data() + hvcC + 4;
    const char* const kSubsampling[] = {"mono", "4:2:0", "4:2:2", "4:4:4"};
    return {kSubsampling[box[16] & 3], (box[17] & 7) + 8};
  }
  if (const std::size_t av1C = text.find("av1C"); av1C != std::string::npos && av1C + 7 < bytes.size()) {
    const std::uint8_t flags = bytes[av1C + 6];  // high_bitdepth, twelve_bit, monochrome, x and y subsampling
    const std::string subsampling = (flags & 0x10) ? "mono" : (flags & 0x0c) == 0x0c ? "4:2:0" : (flags & 0x08) ? "4:2:2" : "4:4:4";
    return {subsampling, (flags & 0x40) ? ((flags & 0x20) ? 12 : 10) : 8};
  }
  return {};
}

class HeifEncoderTest : public ::testing::TestWithParam<EncoderCase> {};

TEST_P(HeifEncoderTest, WritesEightBitFourTwoZeroThatDecodesCloseToTheSource) {
  const Image image = fixtures::singleFrameImage(smoothFrame(64, 48, PixelFormat::Rgb8));
  const std::vector<std::uint8_t> bytes = encoded(GetParam().format, image);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 8, 4), GetParam().majorBrand);
  EXPECT_EQ(acceptingRow(bytes), GetParam().row);
  const Coded coded = codedForm(bytes);
  EXPECT_EQ(coded.subsampling, "4:2:0");
  EXPECT_EQ(coded.lumaBits, 8);
  const std::optional<Image> decoded = decodeAny(bytes);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->frames.front().format, PixelFormat::Rgb8);
  EXPECT_GT(testing::psnr(decoded->frames.front(), image.frames.front()), 30.0);
}

TEST_P(HeifEncoderTest, KeepsAlphaAndOddSizes) {
  Frame frame = smoothFrame(37, 19, PixelFormat::Rgba8);
  for (int y = 0; y < 19; ++y)
    for (int x = 0; x < 37; ++x) frame.row(y)[x * 4 + 3] = x < 18 ? 255 : 0;
  const std::optional<Image> decoded = decodeAny(encoded(GetParam().format, fixtures::singleFrameImage(frame)));
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->width(), 37);
  ASSERT_EQ(decoded->height(), 19);
  const Frame& result = decoded->frames.front();
  ASSERT_EQ(result.format, PixelFormat::Rgba8);
  EXPECT_GE(result.row(9)[4 * 4 + 3], 240);
  EXPECT_LE(result.row(9)[30 * 4 + 3], 15);
}

TEST_P(HeifEncoderTest, WritesTheSmallestPictures) {
  for (const auto& [width, height] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{1, 3}}) {
    const std::optional<Image> decoded =
        decodeAny(encoded(GetParam().format, fixtures::singleFrameImage(smoothFrame(width, height, PixelFormat::Rgb8))));
    ASSERT_TRUE(decoded) << width << "x" << height;
    EXPECT_EQ(decoded->width(), width);
    EXPECT_EQ(decoded->height(), height);
  }
}

TEST_P(HeifEncoderTest, HigherQualityGivesLargerFiles) {
  const Image image = fixtures::singleFrameImage(fixtures::patternFrame(96, 64, PixelFormat::Rgb8));
  EXPECT_LT(encoded(GetParam().format, image, 20).size(), encoded(GetParam().format, image, 95).size());
}

TEST_P(HeifEncoderTest, CarriesExifAndIccThatOtherReadersFind) {
  REQUIRE_TESTDATA();
  REQUIRE_TOOL("exiftool");
  Image image = fixtures::singleFrameImage(smoothFrame(40, 30, PixelFormat::Rgb8));
  image.icc = decodeFile(sample("webp/flower2.webp")).icc;
  ASSERT_FALSE(image.icc.empty());
  // Big-endian TIFF with one IFD0 entry: Make = "Acme" (ASCII, 5 bytes, stored at offset 26).
  image.exif = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x0f, 0, 2, 0, 0, 0, 5, 0, 0, 0, 26,
                0, 0, 0, 0, 'A', 'c', 'm', 'e', 0};
  const std::vector<std::uint8_t> bytes = encoded(GetParam().format, image);
  const std::optional<Image> decoded = decodeAny(bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->exif, image.exif);
  EXPECT_EQ(decoded->icc, image.icc);
  // With a profile the colour box holds it instead of the matrix; the colours must not shift.
  EXPECT_GT(testing::psnr(decoded->frames.front(), image.frames.front()), 30.0);
  testing_support::TempDir dir;
  testing_support::writeBytes(dir / "out.heif", bytes);
  EXPECT_EQ(runTool("exiftool -s3 -Make " + quoted(dir / "out.heif")).value_or(""), "Acme\n");
}

INSTANTIATE_TEST_SUITE_P(Formats, HeifEncoderTest,
                         ::testing::Values(EncoderCase{OutputFormat::Heic, "HEIF", "heic"},
                                           EncoderCase{OutputFormat::Avif, "AVIF", "avif"}),
                         [](const auto& info) { return std::string(info.param.row); });

}  // namespace
}  // namespace imaging
