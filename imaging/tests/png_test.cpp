/*
 * Checks PNG and APNG decoding in three ways: against Pillow's reading of the same files, against
 * fixed expectations where Pillow represents the samples differently, and by encoding pictures and
 * decoding them again. The Pillow tests collect their files first, read them all in one call and
 * then look up each view by path. Files taken out of those comparisons have expectations of their
 * own in later tests, so the exclusions and those tests belong together. Damaged input may give no
 * image or a DecodeError, but no other exception.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "decoder_checks.h"
#include "sample_comparison.h"
#include "external_tools.h"
#include "image_fixtures.h"
#include "imaging/codec.h"
#include "imaging/encode.h"
#include "pixel_convert.h"
#include "testing/testdata.h"

#include <zlib.h>

namespace imaging {
namespace {

namespace fs = std::filesystem;
using sample_comparison::decodeFile;
using sample_comparison::expectSameAsPillow;
using sample_comparison::samples;
using testing_tools::PillowView;

TEST(PngDecoderTest, EverySampleMatchesPillow) {
  REQUIRE_TESTDATA();
  REQUIRE_PILLOW();
  std::vector<fs::path> files = samples("png", ".png");
  files.push_back(testing_support::testdataRoot() / "png" / "courB08.pbm");  // PNG under another name
  // Pillow reads 16-bit grayscale as 32-bit integers that its RGBA conversion clips, and compares
  // the 4-bit transparent gray of tbbn0g04 with 8-bit samples; those are checked below instead.
  std::erase_if(files, [](const fs::path& file) {
    const std::string name = file.filename().string();
    // Anyone adding a name here should also add a direct check of that file's samples, as the
    // 16-bit gray and tbbn0g04 tests below do.
    return name.find("0g16") != std::string::npos || name == "i_trns.png" || name == "tbbn0g04.png";
  });
  const auto views = testing_tools::readWithPillow(files);
  // The views are keyed by the full path string, so the lookup must use the same spelling as the
  // list passed to Pillow.
  for (const fs::path& file : files) expectSameAsPillow(decodeFile(file), views.at(file.string()), file.filename().string());
}

// The expected result after decoding, not the layout stored in the file; the name is relative to
// the png folder.
struct FormatCase {
  const char* file;
  PixelFormat format;
  int width, height;
};

TEST(PngDecoderTest, KeepsPaletteAndSixteenBitSamplesAndExpandsSmallDepths) {
  REQUIRE_TESTDATA();
  // Palette files stay indexed even at 1 bit, and small gray depths widen to 8 bits. 16-bit RGB
  // gains an alpha channel and becomes Rgba16. Transparency turns 4-bit gray into GrayAlpha8, but
  // 16-bit gray into Rgba16.
  const FormatCase cases[] = {
      {"basn3p08.png", PixelFormat::Indexed8, 32, 32}, {"basn3p01.png", PixelFormat::Indexed8, 32, 32},
      {"tbbn3p08.png", PixelFormat::Indexed8, 32, 32}, {"basn0g01.png", PixelFormat::Gray8, 32, 32},
      {"basn0g16.png", PixelFormat::Gray16, 32, 32},   {"basn4a16.png", PixelFormat::Rgba16, 32, 32},
      {"basn2c16.png", PixelFormat::Rgba16, 32, 32},   {"tbwn0g16.png", PixelFormat::Rgba16, 32, 32},
      {"basn4a08.png", PixelFormat::GrayAlpha8, 32, 32}, {"tbbn0g04.png", PixelFormat::GrayAlpha8, 32, 32},
      {"tbrn2c08.png", PixelFormat::Rgba8, 32, 32},    {"basi6a08.png", PixelFormat::Rgba8, 32, 32},
      {"itxt_chunks.png", PixelFormat::Rgb8, 2400, 2000},
  };
  for (const FormatCase& sample : cases) {
    const Image image = decodeFile(testing_support::testdataRoot() / "png" / sample.file);
    ASSERT_EQ(image.frames.size(), 1u) << sample.file;
    EXPECT_EQ(image.frames[0].format, sample.format) << sample.file;
    EXPECT_EQ(image.width(), sample.width) << sample.file;
    EXPECT_EQ(image.height(), sample.height) << sample.file;
  }
  const Image palette = decodeFile(testing_support::testdataRoot() / "png" / "tbbn3p08.png");
  EXPECT_TRUE(std::any_of(palette.frames[0].palette.begin(), palette.frames[0].palette.end(),
                          [](const Rgba& colour) { return colour[3] == 0; }))
      << "tRNS gives palette entries their alpha";
  // tRNS of a 4-bit gray file names the 4-bit white, which becomes 255 once expanded.
  const Image gray = decodeFile(testing_support::testdataRoot() / "png" / "tbbn0g04.png");
  // Gray and alpha alternate in the buffer. The 4-bit value 15 expands to 15 * 17 = 255, and its
  // alpha is 0 because it matches the transparent gray. Comparing the unscaled 15 with the
  // expanded 255 would miss the match and leave the pixel opaque.
  EXPECT_EQ(gray.frames[0].pixels[0], 255);
  EXPECT_EQ(gray.frames[0].pixels[1], 0);
}

TEST(PngDecoderTest, SixteenBitGrayKeepsEverySample) {
  REQUIRE_TESTDATA();
  // Same picture stored interlaced and not: the samples must agree to the last bit.
  const Image plain = decodeFile(testing_support::testdataRoot() / "png" / "basn0g16.png");
  const Image interlaced = decodeFile(testing_support::testdataRoot() / "png" / "basi0g16.png");
  EXPECT_EQ(plain.frames[0].pixels, interlaced.frames[0].pixels);
  std::uint16_t first;
  // The samples are 16-bit numbers in host byte order inside a byte buffer, so they are copied out
  // instead of being read through a cast pointer.
  std::memcpy(&first, plain.frames[0].pixels.data(), 2);
  EXPECT_EQ(first, 0);
  std::uint16_t last;
  std::memcpy(&last, plain.frames[0].pixels.data() + plain.frames[0].pixels.size() - 2, 2);
  // Together with the zero first sample, this rules out two buffers that agree only because both
  // were left blank.
  EXPECT_NE(last, 0);
}

TEST(PngDecoderTest, CarriesIccProfileAndExif) {
  REQUIRE_TESTDATA();
  const Image withProfile = decodeFile(testing_support::testdataRoot() / "png" / "icc_profile.png");
  EXPECT_FALSE(withProfile.icc.empty());
  // Pillow is optional here: without it only the hash comparison is skipped, and the round trip
  // below still runs.
  if (testing_tools::pillowAvailable()) {
    EXPECT_EQ(testing_tools::sha256Hex(withProfile.icc),
              testing_tools::readWithPillow(testing_support::testdataRoot() / "png" / "icc_profile.png").iccHash);
  }

  Image image = fixtures::singleFrameImage(fixtures::patternFrame(5, 4, PixelFormat::Rgb8));
  // A minimal little-endian TIFF block: byte order, the number 42, the directory offset 8, then a
  // directory with zero entries, ten bytes in all.
  image.exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0};
  // A real profile is reused so that the round trip carries genuine data; it must come back byte
  // for byte.
  image.icc = withProfile.icc;
  const std::optional<Image> decoded = decodeAny(encodePng(image));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->exif, image.exif);
  EXPECT_EQ(decoded->icc, image.icc);
  EXPECT_EQ(decoded->frames[0].pixels, image.frames[0].pixels);
}

TEST(ApngDecoderTest, EveryAnimationMatchesPillowFrameByFrameWithDelaysAndLoops) {
  REQUIRE_TESTDATA();
  REQUIRE_PILLOW();
  std::vector<fs::path> files = samples("apng", ".png");
  // Added by hand because the search above asks for the .png extension.
  files.push_back(testing_support::testdataRoot() / "apng" / "iss634.apng");
  // Pillow blends this file's 16-bit frames over an opaque canvas and keeps the frame's alpha;
  // checked below instead.
  std::erase_if(files, [](const fs::path& file) { return file.filename() == "mode_16bit.png"; });
  const auto views = testing_tools::readWithPillow(files);
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    const Image image = decodeFile(file);
    const PillowView& view = views.at(file.string());
    // Pillow shows a still image that is not part of the animation as an extra first frame.
    const std::size_t skipped = static_cast<std::size_t>(view.frames) == image.frames.size() + 1 ? 1 : 0;
    // If Pillow reports four frames and the decoder three, skipped is 1 and decoded frame 0 is
    // compared with Pillow's frame 1. The durations below use the same shift.
    expectSameAsPillow(image, view, name, skipped);
    // A single picture has no delays or loop count to compare.
    if (image.frames.size() < 2) continue;
    // Pillow's values arrive as text. Its durations are printed as floating-point numbers, so a
    // delay of 100 ms has to match "100.0".
    EXPECT_EQ(std::to_string(image.loopCount), view.loop) << name;
    for (std::size_t f = 0; f < image.frames.size(); ++f)
      EXPECT_EQ(std::to_string(image.frames[f].delayMs) + ".0", view.durations[f + skipped]) << name << " frame " << f;
  }
}

TEST(ApngDecoderTest, BlendingOverAnOpaqueFrameStaysOpaque) {
  REQUIRE_TESTDATA();
  const Image image = decodeFile(testing_support::testdataRoot() / "apng" / "mode_16bit.png");
  ASSERT_EQ(image.frames.size(), 2u);
  EXPECT_EQ(decoder_checks::rgbaAt(image.frames[0], 0, 0), (Rgba{0, 0, 0, 255}));
  // Over an opaque canvas the resulting alpha is a + (1 - a) = 1 for whatever alpha a the new
  // frame has, so 255 is required even where the colour is a mixture.
  EXPECT_EQ(decoder_checks::rgbaAt(image.frames[1], 0, 0), (Rgba{0, 0, 128, 255}));
  EXPECT_EQ(image.frames[1].delayMs, 1000);
}

TEST(ApngDecoderTest, InvalidAnimationControlGivesTheStillImage) {
  REQUIRE_TESTDATA();
  // An animation control chunk counts only if there is exactly one and it comes before the image
  // data; each of these files breaks that, and the ordinary image must still be shown.
  for (const char* file : {"apng/chunk_no_actl.png", "apng/chunk_actl_after_idat.png", "corrupt/apng_chunk_multi_actl.png"}) {
    const Image image = decodeFile(testing_support::testdataRoot() / file);
    EXPECT_EQ(image.frames.size(), 1u) << file;
    EXPECT_EQ(image.width(), 128) << file;
  }
  // Two frames declared as zero: no animation, and no image data either.
  const std::vector<std::uint8_t> zeroFrames =
      testing_support::readBytes(testing_support::testdataRoot() / "corrupt" / "apng_syntax_num_frames_zero.png");
  try {
    const std::optional<Image> image = decodeAny(zeroFrames);
    // Either a DecodeError or one still frame will do; a result with more frames fails.
    if (image) {
      EXPECT_EQ(image->frames.size(), 1u);
    }
  } catch (const DecodeError&) {
  }
}

TEST(ApngDecoderTest, EncodedAnimationDecodesToTheSameFramesDelaysAndLoopCount) {
  Image image;
  for (int i = 0; i < 4; ++i) {
    Frame frame = fixtures::patternFrame(21, 13, PixelFormat::Rgba8, i);
    // The delays are 30, 100, 170 and 240 ms, all different, so swapped frames or a repeated delay
    // cannot go unnoticed.
    frame.delayMs = 30 + 70 * i;
    image.frames.push_back(std::move(frame));
  }
  // A finite count differs from APNG's 0, which means endless, so a count lost on the way would
  // show.
  image.loopCount = 5;
  const std::vector<std::uint8_t> png = encodePng(image);
  const std::optional<Image> decoded = decodeAny(png);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->frames.size(), 4u);
  EXPECT_EQ(decoded->loopCount, 5);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(decoded->frames[i].delayMs, image.frames[i].delayMs);
    EXPECT_EQ(decoded->frames[i].pixels, image.frames[i].pixels);
  }
}

TEST(PngDecoderTest, DamagedFilesGiveAnErrorOrNoImage) {
  REQUIRE_TESTDATA();
  for (const char* file : {"broken.png", "broken_data_stream.png", "pngsuite_xc1n0g08.png", "pngsuite_xc9n2c08.png",
                           "pngsuite_xcsn0g01.png", "pngsuite_xd0n2c08.png", "pngsuite_xdtn0g01.png",
                           "pngsuite_xhdn0g08.png", "pngsuite_xlfn0g04.png"}) {
    const std::vector<std::uint8_t> bytes = testing_support::readBytes(testing_support::testdataRoot() / "corrupt" / file);
    try {
      // Both no image and a DecodeError pass; a decoded picture is a failure.
      EXPECT_FALSE(decodeAny(bytes)) << file;  // no image: the signature itself is damaged
    } catch (const DecodeError&) {
    }
  }
  for (const char* file : {"png/basn6a08.png", "png/pil123p.png", "png/icc_profile.png", "apng/delay.png",
                           "apng/dispose_op_previous.png"})
    decoder_checks::expectDamageIsHandled(testing_support::readBytes(testing_support::testdataRoot() / file), file);
}

TEST(PngDecoderTest, AbsurdSizeIsRefusedBeforeAllocation) {
  // A valid header declaring 100000 x 100000 pixels, and nothing else.
  Image tiny = fixtures::singleFrameImage(fixtures::patternFrame(1, 1, PixelFormat::Gray8));
  // Starting from a real encoded file keeps the signature and the chunk layout valid; the chunks
  // after the header stay those of the 1x1 picture.
  std::vector<std::uint8_t> png = encodePng(tiny);
  // 0x000186A0 is 100000, written twice, big-endian. The product of 10,000,000,000 does not fit in
  // 32 bits and would wrap to 1,410,065,408 there, so the limit needs a wider count.
  const std::uint8_t size[8] = {0, 1, 0x86, 0xa0, 0, 1, 0x86, 0xa0};
  // Width and height start at offset 16, after the 8-byte signature, the 4-byte chunk length and
  // the 4-byte type.
  std::memcpy(&png[16], size, 8);
  // The checksum covers the type and the 13 data bytes, 17 in all from offset 12, and is stored
  // big-endian right behind them at 29. Left stale, it would give the decoder another reason to
  // refuse the file.
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32_z(0, &png[12], 17));
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  try {
    decodeAny(png);
    FAIL() << "expected an error";
  } catch (const DecodeError& error) {
    // The text shows that the pixel limit refused the file, not some other check.
    EXPECT_NE(std::string(error.what()).find("pixels"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace imaging
