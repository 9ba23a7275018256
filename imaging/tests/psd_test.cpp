#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "codecs/decoders.h"
#include "decoder_samples.h"
#include "external_tools.h"
#include "imaging/codec.h"
#include "picture_difference.h"
#include "pixel_convert.h"

namespace imaging {
namespace {

using codecs::decodePsd;

TEST(PsdTest, SamplesDecodeLikeAnIndependentReader) {
  REQUIRE_TESTDATA();
  // Values from Pillow where it reads the file; from the raw channel samples (and the plain CMYK
  // product) for the depths and modes it does not.
  const samples::Sample table[] = {
      {"psd/five_channels.psd", 1, 1, {{{0, 0, {255, 0, 0, 255}}, {0, 0, {255, 0, 0, 255}}, {0, 0, {255, 0, 0, 255}}}}},
      {"psd/hopper.psd", 128, 128, {{{0, 0, {20, 21, 67, 255}}, {64, 42, {194, 115, 58, 255}}, {127, 127, {134, 160, 209, 255}}}}},
      {"psd/psdtools_4x4_8bit_index_color.psd", 4, 4, {{{0, 0, {10, 0, 178, 255}}, {2, 1, {132, 0, 89, 255}}, {3, 3, {10, 0, 178, 255}}}}},
      {"psd/psdtools_4x4_8bit_rgb.psd", 4, 4, {{{0, 0, {10, 0, 178, 255}}, {2, 1, {133, 0, 89, 255}}, {3, 3, {10, 0, 178, 255}}}}},
      {"psd/psdtools_slices.psd", 240, 180, {{{0, 0, {255, 255, 255, 255}}, {120, 60, {255, 255, 255, 255}}, {239, 179, {255, 255, 255, 255}}}}},
      {"psd/psdtools_transparentbg-gimp.psd", 40, 40, {{{0, 0, {255, 255, 255, 255}}, {20, 13, {255, 255, 255, 0}}, {39, 39, {255, 255, 255, 255}}}}},
      {"psd/rgba.psd", 100, 100, {{{0, 0, {255, 0, 0, 0}}, {50, 33, {255, 0, 0, 255}}, {99, 99, {255, 0, 0, 0}}}}},
      {"psd/psdtools_4x4_8bit_grayscale.psd", 4, 4, {{{0, 0, {24, 24, 24, 255}}, {2, 1, {50, 50, 50, 255}}, {3, 3, {23, 23, 23, 255}}}}},
      {"psd/psdtools_4x4_16bit_grayscale.psd", 4, 4, {{{0, 0, {23, 23, 23, 255}}, {2, 1, {50, 50, 50, 255}}, {3, 3, {23, 23, 23, 255}}}}},
      {"psd/psdtools_4x4_16bit_rgb.psd", 4, 4, {{{0, 0, {9, 0, 178, 255}}, {2, 1, {132, 0, 89, 255}}, {3, 3, {9, 0, 178, 255}}}}},
      {"psd/psdtools_4x4_8bit_cmyk.psd", 4, 4, {{{0, 0, {0, 15, 247, 255}}, {2, 1, {129, 10, 128, 255}}, {3, 3, {0, 16, 247, 255}}}}},
      {"psd/psdtools_4x4_8bit_duotone.psd", 4, 4, {{{0, 0, {24, 24, 24, 255}}, {2, 1, {50, 50, 50, 255}}, {3, 3, {23, 23, 23, 255}}}}},
      {"psd/negative_top_left_layer.psd", 100, 100, {{{0, 0, {228, 226, 205, 255}}, {50, 33, {255, 255, 255, 0}}, {99, 99, {255, 255, 255, 0}}}}},
      // Pillow reads set bits as white; they are black, as the dark pixels of the grayscale version show.
      {"psd/psdtools_4x4_1bit_bitmap.psd", 4, 4, {{{0, 0, {0, 0, 0, 255}}, {3, 0, {255, 255, 255, 255}}, {3, 3, {0, 0, 0, 255}}}}},
      // Pillow makes this composite fully transparent from its fourth channel; the document's
      // positive layer count marks that channel as a saved selection, so the picture stays opaque.
      {"psd/psdtools_4x4_8bit_rgba.psd", 4, 4, {{{0, 0, {10, 0, 178, 255}}, {2, 1, {132, 0, 89, 255}}, {3, 3, {9, 0, 178, 255}}}}},
  };
  for (const samples::Sample& sample : table) samples::expectDecodesLike(sample, decodePsd);
}

TEST(PsdTest, DeepDocumentsKeepTheirPrecision) {
  REQUIRE_TESTDATA();
  const std::optional<Image> sixteen = decodePsd(samples::read("psd/psdtools_4x4_16bit_rgb.psd"));
  ASSERT_TRUE(sixteen);
  EXPECT_EQ(sixteen->frames[0].format, PixelFormat::Rgba16);

  const std::optional<Image> floats = decodePsd(samples::read("psd/psdtools_4x4_32bit_rgb.psd"));
  ASSERT_TRUE(floats);
  ASSERT_EQ(floats->frames[0].format, PixelFormat::RgbaF32);
  float first[4];
  std::memcpy(first, floats->frames[0].pixels.data(), sizeof first);
  EXPECT_NEAR(first[0], 0.0029178, 1e-6);
  EXPECT_NEAR(first[2], 0.4452575, 1e-6);
  EXPECT_EQ(first[3], 1.0f);
}

TEST(PsdTest, EmbeddedProfileRidesAlong) {
  REQUIRE_TESTDATA();
  const std::optional<Image> image = decodePsd(samples::read("psd/psdtools_4x4_8bit_cmyk.psd"));
  ASSERT_TRUE(image);
  ASSERT_GT(image->icc.size(), 128u);
  EXPECT_EQ(std::memcmp(image->icc.data() + 36, "acsp", 4), 0);  // the profile's own signature
}

TEST(PsdTest, UnsupportedModesAreClearErrors) {
  REQUIRE_TESTDATA();
  EXPECT_THROW(decodePsd(samples::read("psd/psdtools_32bit5x5.psb")), DecodeError);
}

// Lab comes out as sRGB the way ImageMagick converts it (D65 white, no profile), vivid colours
// clipped alike.
TEST(PsdTest, LabMatchesImageMagick) {
  REQUIRE_TESTDATA();
  REQUIRE_TOOL("convert");
  const std::optional<Image> image = decodePsd(samples::read("psd/psdtools_4x4_8bit_lab.psd"));
  ASSERT_TRUE(image);
  const std::optional<std::vector<std::uint8_t>> rendered =
      testing_tools::renderWithImageMagick(testing_support::testdataRoot() / "psd/psdtools_4x4_8bit_lab.psd");
  ASSERT_TRUE(rendered);
  const std::optional<Image> reference = decodeAny(*rendered);
  ASSERT_TRUE(reference);
  EXPECT_GE(testing::psnr(toEightBit(image->frames[0], PixelFormat::Rgb8), toEightBit(reference->frames[0], PixelFormat::Rgb8)),
            40.0);
}

// A 2x1 RGB document with empty sections and the given composite.
std::vector<std::uint8_t> document(std::uint16_t compression, const std::vector<std::uint8_t>& data) {
  const std::uint8_t header[] = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0,
                                 0, 3,        // channels
                                 0, 0, 0, 1,  // height
                                 0, 0, 0, 2,  // width
                                 0, 8, 0, 3,  // depth, RGB
                                 0, 0, 0, 0,  // colour mode data
                                 0, 0, 0, 0,  // image resources
                                 0, 0, 0, 0,  // layers and masks
                                 static_cast<std::uint8_t>(compression >> 8), static_cast<std::uint8_t>(compression)};
  std::vector<std::uint8_t> bytes(std::begin(header), std::end(header));
  for (const std::uint8_t byte : data) bytes.push_back(byte);
  return bytes;
}

TEST(PsdTest, PackBitsRowsDecodeAndOverrunsAreErrors) {
  // Row lengths (one row per channel), then per channel: a run of two, a literal of two, a run then a no-op.
  const std::optional<Image> image = decodePsd(document(1, {0, 2, 0, 3, 0, 3, 0xff, 7, 0x01, 1, 2, 0xff, 9, 0x80}));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->frames[0].pixels, (std::vector<std::uint8_t>{7, 1, 9, 7, 2, 9}));

  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } damaged[] = {
      {"run longer than the row", document(1, {0, 2, 0, 2, 0, 2, 0xfd, 7, 0xff, 1, 0xff, 2})},
      {"row lengths past the file", document(1, {0, 200, 0, 2, 0, 2, 0xff, 7})},
      {"raw data shorter than the image", document(0, {1, 2, 3})},
      {"unknown compression", document(7, {})},
  };
  for (const auto& testCase : damaged) {
    SCOPED_TRACE(testCase.what);
    EXPECT_THROW(decodePsd(testCase.bytes), DecodeError);
  }
}

TEST(PsdTest, CorruptAndTruncatedSamplesFailCleanly) {
  REQUIRE_TESTDATA();
  EXPECT_THROW(decodePsd(samples::read("corrupt/combined_larger_than_size.psd")), DecodeError);
  // Their damage lies in the layers, which the composite does not need.
  for (const char* file : {"corrupt/psd-oob-write-overflow.psd", "corrupt/psd-oob-write-x.psd"})
    samples::expectFailsCleanly(decodePsd, samples::read(file));
  samples::expectTruncationsFailCleanly("psd", decodePsd);
}

}  // namespace
}  // namespace imaging
