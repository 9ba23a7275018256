/*
 * Checks BMP decoding against several references, since no single one covers every variant. Files
 * Pillow can read are compared with its pixels; others are reduced to RGBA and compared byte by
 * byte with a plainer file of the same picture. Further tests pin the pixel format and size the
 * decoder reports, the errors it throws on damaged files, and a round trip through encodeBmp. All
 * but the round trip read their samples from the test data folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "decoder_checks.h"
#include "external_tools.h"
#include "image_fixtures.h"
#include "imaging/codec.h"
#include "imaging/encode.h"
#include "sample_comparison.h"
#include "testing/testdata.h"
#include "pixel_convert.h"

namespace imaging {
namespace {

namespace fs = std::filesystem;
using sample_comparison::decodeFile;
using sample_comparison::expectSameAsPillow;
using sample_comparison::samples;

TEST(BmpDecoderTest, EverySampleMatchesPillow) {
  REQUIRE_TESTDATA();
  REQUIRE_PILLOW();
  std::vector<fs::path> files = samples("bmp", ".bmp");
  const auto views = testing_tools::readWithPillow(files);
  for (const fs::path& file : files) {
    // Results are keyed by the full path string, so the lookup must use file.string() too; at()
    // throws if an entry is absent.
    const testing_tools::PillowView& view = views.at(file.string());
    const std::string name = file.filename().string();
    // Pillow of this age cannot read many of the questionable variants, and it fills pixels
    // that run-length data skips with the first colour; those are checked against twins below.
    if (!view.error.empty() || name.find("rle") != std::string::npos) continue;
    expectSameAsPillow(decodeFile(file), view, name, 0, 1);
  }
}


// Converting to RGBA gives palette and direct-colour files one byte layout, so their pixels can be
// compared directly. Only the first frame is used, and at() throws if there is none.
Frame rgbaOf(const char* name) {
  return toEightBit(decodeFile(testing_support::testdataRoot() / "bmp" / name).frames.at(0), PixelFormat::Rgba8);
}

// Returns the largest difference in any single channel, alpha included. Mismatched sizes give 256,
// one more than two bytes can differ by, so they fail every tolerance used here. Both frames must
// share a pixel format, because the loop indexes b by the length of a.
int largestDifference(const Frame& a, const Frame& b) {
  if (a.width != b.width || a.height != b.height) return 256;
  int largest = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) largest = std::max(largest, std::abs(a.pixels[i] - b.pixels[i]));
  return largest;
}

// The tolerance is inclusive and applies per channel; 0 demands identical bytes.
struct TwinCase {
  const char* file;
  const char* twin;  // the same picture stored another way
  int tolerance;
};

// bmpsuite draws one picture in every variant, so variants Pillow cannot read are checked
// against a plainer variant of the same picture.
TEST(BmpDecoderTest, VariantsDecodeToTheSamePictureAsTheirPlainTwin) {
  REQUIRE_TESTDATA();
  // Variants with fewer bits per channel can't match exactly. Four bits widen to multiples of 255
  // / 15 = 17, so the nearest value may be 8 away, which a tolerance of 9 admits.
  const TwinCase cases[] = {
      {"g_pal4rle.bmp", "g_pal4.bmp", 0},          {"g_pal8rle.bmp", "g_pal8.bmp", 0},
      {"g_pal8os2.bmp", "g_pal8.bmp", 0},          {"q_pal8os2v2.bmp", "g_pal8.bmp", 0},
      {"g_pal8topdown.bmp", "g_pal8.bmp", 0},      {"g_pal8v5.bmp", "g_pal8.bmp", 0},
      {"q_pal8oversizepal.bmp", "g_pal8.bmp", 0},  {"q_pal8offs.bmp", "g_pal8.bmp", 0},
      {"q_rgb24rle24.bmp", "g_pal8.bmp", 0},       {"g_rgb32bf.bmp", "g_rgb24.bmp", 0},
      {"q_rgb32bf-xbgr.bmp", "g_rgb24.bmp", 0},    {"q_rgb24png.bmp", "g_rgb24.bmp", 0},
      {"q_rgb32-111110.bmp", "g_rgb24.bmp", 1},    {"q_rgba32abf.bmp", "q_rgba32.bmp", 0},
      {"q_rgba32h56.bmp", "q_rgba32.bmp", 0},      {"q_rgba32-61754.bmp", "q_rgba32.bmp", 9},
      {"q_rgba16-4444.bmp", "q_rgba32.bmp", 9},
  };
  for (const TwinCase& sample : cases)
    EXPECT_LE(largestDifference(rgbaOf(sample.file), rgbaOf(sample.twin)), sample.tolerance) << sample.file;
}

TEST(BmpDecoderTest, PixelsRunLengthDataSkipsAreTransparent) {
  REQUIRE_TESTDATA();
  for (const auto& [file, twin] : {std::pair{"q_pal8rletrns.bmp", "g_pal8.bmp"}, std::pair{"q_pal4rletrns.bmp", "g_pal4.bmp"},
                                   std::pair{"q_pal4rlecut.bmp", "g_pal4.bmp"}}) {
    const Frame decoded = rgbaOf(file);
    const Frame plain = rgbaOf(twin);
    // Must hold before the loop, which uses one index for both buffers.
    ASSERT_EQ(decoded.pixels.size(), plain.pixels.size()) << file;
    int transparent = 0;
    for (std::size_t i = 0; i < decoded.pixels.size(); i += 4) {
      // Only alpha matters for a skipped pixel; its colour is not compared with the twin.
      if (decoded.pixels[i + 3] == 0) {
        ++transparent;
        continue;
      }
      ASSERT_TRUE(std::equal(&decoded.pixels[i], &decoded.pixels[i] + 4, &plain.pixels[i])) << file << " byte " << i;
    }
    // Without this, a decoder that filled in the skipped pixels exactly as the twin has them would
    // pass.
    EXPECT_GT(transparent, 0) << file;
  }
}

struct FormatCase {
  const char* file;
  PixelFormat format;
};

TEST(BmpDecoderTest, PaletteFilesStayIndexedAndAlphaMasksGiveAlpha) {
  REQUIRE_TESTDATA();
  const FormatCase cases[] = {
      {"g_pal1.bmp", PixelFormat::Indexed8},    {"q_pal2.bmp", PixelFormat::Indexed8},
      {"g_pal4rle.bmp", PixelFormat::Indexed8}, {"g_rgb16-565.bmp", PixelFormat::Rgb8},
      {"g_rgb24.bmp", PixelFormat::Rgb8},       {"q_rgb32fakealpha.bmp", PixelFormat::Rgb8},
      {"q_rgba32.bmp", PixelFormat::Rgba8},     {"q_rgba16-4444.bmp", PixelFormat::Rgba8},
  };
  for (const FormatCase& sample : cases) {
    // Decoded directly rather than through rgbaOf, whose conversion would hide the format being
    // tested.
    const Image image = decodeFile(testing_support::testdataRoot() / "bmp" / sample.file);
    EXPECT_EQ(image.frames[0].format, sample.format) << sample.file;
    EXPECT_EQ(image.width(), 127) << sample.file;
    EXPECT_EQ(image.height(), 64) << sample.file;
  }
  EXPECT_EQ(decodeFile(testing_support::testdataRoot() / "bmp" / "g_pal8nonsquare.bmp").height(), 32);
}

TEST(BmpDecoderTest, DamagedFilesGiveAnErrorAndNeverAHugeAllocation) {
  REQUIRE_TESTDATA();
  for (const char* file : {"bmpsuite_b_badbitcount.bmp", "bmpsuite_b_badpalettesize.bmp", "bmpsuite_b_badrle.bmp",
                           "bmpsuite_b_badwidth.bmp", "bmpsuite_b_reallybig.bmp", "bmpsuite_b_shortfile.bmp"}) {
    // Read outside EXPECT_THROW, so that only decodeAny can satisfy the expectation.
    const std::vector<std::uint8_t> bytes = testing_support::readBytes(testing_support::testdataRoot() / "corrupt" / file);
    EXPECT_THROW(decodeAny(bytes), DecodeError) << file;
  }
  // Indices past the palette show black rather than reading outside it.
  const Image badIndex = decodeFile(testing_support::testdataRoot() / "corrupt" / "bmpsuite_b_pal8badindex.bmp");
  const Frame& frame = badIndex.frames[0];
  // Strictly greater, because a highest index of n needs n + 1 palette entries.
  EXPECT_GT(frame.palette.size(), *std::max_element(frame.pixels.begin(), frame.pixels.end()));

  for (const char* file : {"g_pal8rle.bmp", "g_pal4rle.bmp", "q_rgb24rle24.bmp", "g_rgb16-565.bmp", "q_rgba32.bmp",
                           "g_pal8os2.bmp", "g_pal1.bmp"})
    decoder_checks::expectDamageIsHandled(testing_support::readBytes(testing_support::testdataRoot() / "bmp" / file), file);
}

TEST(BmpDecoderTest, OurOwnOutputDecodesToTheSamePixels) {
  for (PixelFormat format : {PixelFormat::Rgb8, PixelFormat::Rgba8}) {
    // At three bytes per pixel a row of 13 takes 39 bytes, which BMP pads to 40, so the Rgb8 pass
    // also covers row padding; four-byte rows take 52 and need none.
    const Image image = fixtures::singleFrameImage(fixtures::patternFrame(13, 5, format));
    const std::optional<Image> decoded = decodeAny(encodeBmp(image));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->frames[0].format, format);
    EXPECT_EQ(decoded->frames[0].pixels, image.frames[0].pixels);
  }
}

}  // namespace
}  // namespace imaging
