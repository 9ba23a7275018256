/*
 * Checks WebP decoding against Pillow, against known properties of sample files, and by encoding
 * an animation and reading it back. Most tests go through decodeFile, which throws if nothing
 * accepts the file, so they can use the image without checking for an empty result. Pixel
 * comparisons with Pillow leave out the one sample that the decoder turns upright, which has a
 * test of its own. Comparisons with Pillow allow a difference of 2, while the round trip must be
 * exact.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "decoder_checks.h"
#include "exif.h"
#include "external_tools.h"
#include "image_fixtures.h"
#include "imaging/codec.h"
#include "imaging/encode.h"
#include "sample_comparison.h"
#include "testing/testdata.h"

namespace imaging {
namespace {

namespace fs = std::filesystem;
using sample_comparison::decodeFile;
using sample_comparison::expectSameAsPillow;
using sample_comparison::samples;

fs::path webpSample(const std::string& name) { return testing_support::testdataRoot() / "webp" / name; }

TEST(WebpDecoderTest, EverySampleMatchesPillow) {
  REQUIRE_TESTDATA();
  REQUIRE_PILLOW();
  std::vector<fs::path> files = samples("webp", ".webp");
  // Turned upright by its EXIF orientation, which Pillow leaves alone; checked below.
  std::erase_if(files, [](const fs::path& file) { return file.filename() == "hopper_orientation_6.webp"; });
  // One call reads all files, and the views come back keyed by path. The at below throws if a file
  // has no view, so none is skipped silently.
  const auto views = testing_tools::readWithPillow(files);
  for (const fs::path& file : files)
    expectSameAsPillow(decodeFile(file), views.at(file.string()), file.filename().string(), 0, 2);
}

// The size is that of the whole image; the format is checked on the first frame only.
struct WebpCase {
  const char* file;
  PixelFormat format;
  int width, height;
  std::size_t frames;
};

// The 4-bit palette file is expected as Rgb8: unlike a colour-mapped TGA, an indexed WebP doesn't
// come out as Indexed8.
TEST(WebpDecoderTest, LossyLosslessAlphaAndAnimatedFilesGiveTheirFormatSizeAndFrames) {
  REQUIRE_TESTDATA();
  const WebpCase cases[] = {
      {"hopper.webp", PixelFormat::Rgb8, 128, 128, 1},
      {"Tux.webp", PixelFormat::Rgba8, 386, 395, 1},
      {"transparent.webp", PixelFormat::Rgba8, 200, 150, 1},
      {"lossless_indexed_4bit_palette.webp", PixelFormat::Rgb8, 500, 300, 1},
      {"color_index.webp", PixelFormat::Rgba8, 30, 30, 1},
      {"AnimatedTest.webp", PixelFormat::Rgba8, 400, 400, 12},
      {"iss634.webp", PixelFormat::Rgba8, 245, 245, 42},
      {"random_lossy.webp", PixelFormat::Rgba8, 99, 87, 4},
  };
  for (const WebpCase& sample : cases) {
    const Image image = decodeFile(webpSample(sample.file));
    ASSERT_EQ(image.frames.size(), sample.frames) << sample.file;
    EXPECT_EQ(image.frames[0].format, sample.format) << sample.file;
    EXPECT_EQ(image.width(), sample.width) << sample.file;
    EXPECT_EQ(image.height(), sample.height) << sample.file;
  }
}

TEST(WebpDecoderTest, AnimationKeepsDelaysAndLoopCount) {
  REQUIRE_TESTDATA();
  const Image image = decodeFile(webpSample("random_lossless.webp"));
  ASSERT_EQ(image.frames.size(), 3u);
  EXPECT_EQ(image.loopCount, 0);
  for (const Frame& frame : image.frames) EXPECT_EQ(frame.delayMs, 100);

  // The delays are 20, 110 and 200 ms, all different, so a swapped or shifted delay shows.
  // Comparing the pixels for equality requires encodeWebp to store these frames without loss,
  // including the colour of transparent pixels.
  Image animation;
  for (int i = 0; i < 3; ++i) {
    Frame frame = fixtures::patternFrame(17, 9, PixelFormat::Rgba8, i);
    frame.delayMs = 20 + 90 * i;
    animation.frames.push_back(std::move(frame));
  }
  animation.loopCount = 4;
  const std::optional<Image> decoded = decodeAny(encodeWebp(animation));
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->frames.size(), 3u);
  EXPECT_EQ(decoded->loopCount, 4);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(decoded->frames[i].delayMs, animation.frames[i].delayMs) << i;
    EXPECT_EQ(decoded->frames[i].pixels, animation.frames[i].pixels) << i;
  }
}

TEST(WebpDecoderTest, CarriesIccProfileAndExif) {
  REQUIRE_TESTDATA();
  const Image image = decodeFile(webpSample("flower2.webp"));
  EXPECT_FALSE(image.icc.empty());
  // Guards the access to the first byte. A TIFF structure begins with II or MM for its byte order,
  // whereas a leftover prefix would begin with E.
  ASSERT_GE(image.exif.size(), 2u);
  EXPECT_TRUE(image.exif[0] == 'I' || image.exif[0] == 'M') << "the TIFF structure, without any Exif prefix";
  // Pillow is optional here: without it the checks above still run, and only the comparison of the
  // profile's hash is left out.
  if (testing_tools::pillowAvailable()) {
    EXPECT_EQ(testing_tools::sha256Hex(image.icc), testing_tools::readWithPillow(webpSample("flower2.webp")).iccHash);
  }
}

TEST(WebpDecoderTest, ExifOrientationIsAppliedAndRemoved) {
  REQUIRE_TESTDATA();
  REQUIRE_PILLOW();
  const Image image = decodeFile(webpSample("hopper_orientation_6.webp"));
  // The pixels are already turned, so the tag must say 1; a stale 6 would make a viewer turn the
  // picture again.
  EXPECT_EQ(exifOrientation(image.exif), 1);
  const testing_tools::PillowView stored = testing_tools::readWithPillow(webpSample("hopper_orientation_6.webp"));
  ASSERT_EQ(stored.width, 128);
  // Orientation 6 shows the stored picture turned a quarter clockwise: shown (x, y) is stored (y, H-1-x).
  const auto storedAt = [&](int x, int y) {
    Rgba pixel{};
    // Each pixel takes eight hex digits and each row 128 pixels: stored (1, 0) begins at 8 and (0,
    // 1) at 1024.
    const std::size_t at = (static_cast<std::size_t>(y) * 128 + static_cast<std::size_t>(x)) * 8;
    for (std::size_t c = 0; c < 4; ++c) pixel[c] = static_cast<std::uint8_t>(std::stoi(stored.pixels[0].substr(at + 2 * c, 2), nullptr, 16));
    return pixel;
  };
  // With a height of 128, H-1-x is 127 - x: shown (127, 0) comes from stored (0, 0), and shown
  // (10, 90) from stored (90, 117). The points lie off the centre, so a turn the wrong way reads
  // other pixels.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{127, 0}, std::pair{10, 90}, std::pair{100, 30}})
    EXPECT_TRUE(decoder_checks::sameRgba(decoder_checks::rgbaAt(image.frames[0], x, y), storedAt(y, 127 - x), 2))
        << x << "," << y;
}

TEST(WebpDecoderTest, DamagedFilesGiveAnErrorOrNoImage) {
  REQUIRE_TESTDATA();
  for (const char* file : {"hopper.webp", "flower2.webp", "random_lossless.webp", "lossless_indexed_2bit_palette.webp"})
    decoder_checks::expectDamageIsHandled(testing_support::readBytes(webpSample(file)), file);
  // The RIFF size of 4 covers just the WEBP tag, so the file identifies itself but holds no chunk.
  // That has to be an error, not the empty result of an unknown format.
  const std::vector<std::uint8_t> headerOnly = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P'};
  EXPECT_THROW(decodeAny(headerOnly), DecodeError);
}

}  // namespace
}  // namespace imaging
