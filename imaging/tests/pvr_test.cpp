#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "codecs/decoders.h"
#include "decoder_samples.h"
#include "texture/pvrtc.h"

namespace imaging {
namespace {

using codecs::decodePvr;

// What a texture of the test picture is compared with: its colours, its alpha, or its luminance.
enum class Compare { Rgba, Rgb, Red, LuminanceAlpha, Luminance };

struct Texture {
  const char* file;
  PixelFormat format;
  Compare compare;
  double maxMeanError;  // per compared channel, over the whole picture, in 8-bit steps
};

// The picture every test_image texture was made from, as RGBA8.
Frame referencePicture() {
  const std::optional<Image> reference = decodeAny(samples::read("pvr/reference/test_image.png"));
  if (!reference) throw std::runtime_error("reference picture not decoded");
  return toEightBit(reference->frames.front(), PixelFormat::Rgba8);
}

double meanError(const Frame& decoded, const Frame& reference, Compare compare) {
  const Frame rgba = toEightBit(decoded, PixelFormat::Rgba8);
  double total = 0;
  std::size_t count = 0;
  for (std::size_t i = 0; i < rgba.pixels.size(); i += 4) {
    const std::uint8_t* a = rgba.pixels.data() + i;
    const std::uint8_t* b = reference.pixels.data() + i;
    const double luminance = 0.299 * b[0] + 0.587 * b[1] + 0.114 * b[2];
    const auto add = [&](double difference) { total += std::abs(difference), ++count; };
    switch (compare) {
      case Compare::Rgba: for (int c = 0; c < 4; ++c) add(a[c] - b[c]); break;
      case Compare::Rgb: for (int c = 0; c < 3; ++c) add(a[c] - b[c]); break;
      case Compare::Red: add(a[0] - b[0]); break;
      case Compare::LuminanceAlpha: add(a[0] - luminance), add(a[3] - b[3]); break;
      case Compare::Luminance: add(a[0] - luminance); break;
    }
  }
  return total / static_cast<double>(count);
}

TEST(PvrTest, TexturesOfTheTestPictureMatchIt) {
  REQUIRE_TESTDATA();
  const Frame reference = referencePicture();
  const Texture table[] = {
      {"pvr/test_image_rgba8888.pvr", PixelFormat::Rgba8, Compare::Rgba, 0.0},
      {"pvr/test_image_rgba8888_v3.pvr", PixelFormat::Rgba8, Compare::Rgba, 0.0},
      {"pvr/test_image_bgra8888.pvr", PixelFormat::Rgba8, Compare::Rgba, 0.0},
      {"pvr/test_image_bgra8888_v3.pvr", PixelFormat::Rgba8, Compare::Rgba, 0.0},
      {"pvr/test_image_rgb888.pvr", PixelFormat::Rgb8, Compare::Rgb, 0.0},
      {"pvr/test_image_rgb888_v3.pvr", PixelFormat::Rgb8, Compare::Rgb, 0.0},
      // This one's green is a step or two off the picture, while red, blue and alpha match.
      {"pvr/test_image_rgba4444.pvr", PixelFormat::Rgba8, Compare::Rgba, 13.0},
      {"pvr/test_image_rgba4444_v3.pvr", PixelFormat::Rgba8, Compare::Rgba, 5.0},
      {"pvr/test_image_rgba4444_mipmap.pvr", PixelFormat::Rgba8, Compare::Rgba, 6.0},
      {"pvr/test_image_rgba5551.pvr", PixelFormat::Rgba8, Compare::Rgb, 3.0},
      {"pvr/test_image_rgba5551_v3.pvr", PixelFormat::Rgba8, Compare::Rgb, 3.0},
      {"pvr/test_image_rgb565.pvr", PixelFormat::Rgb8, Compare::Rgb, 3.0},
      {"pvr/test_image_rgb565_v3.pvr", PixelFormat::Rgb8, Compare::Rgb, 3.0},
      // The tool that made these weighed intensity its own way, and filled the alpha-only texture from red.
      {"pvr/test_image_i8.pvr", PixelFormat::Gray8, Compare::Luminance, 14.0},
      {"pvr/test_image_i8_v3.pvr", PixelFormat::Gray8, Compare::Luminance, 14.0},
      {"pvr/test_image_a8.pvr", PixelFormat::Gray8, Compare::Red, 0.0},
      {"pvr/test_image_a8_v3.pvr", PixelFormat::Gray8, Compare::Red, 0.0},
      {"pvr/test_image_ai88.pvr", PixelFormat::GrayAlpha8, Compare::LuminanceAlpha, 7.0},
      {"pvr/test_image_ai88_v3.pvr", PixelFormat::GrayAlpha8, Compare::LuminanceAlpha, 7.0},
      {"pvr/test_image_pvrtc4bpp.pvr", PixelFormat::Rgba8, Compare::Rgba, 10.0},
      {"pvr/test_image_pvrtc4bpp_v3.pvr", PixelFormat::Rgba8, Compare::Rgba, 10.0},
      {"pvr/test_image_pvrtc2bpp.pvr", PixelFormat::Rgba8, Compare::Rgba, 15.0},
      {"pvr/test_image_pvrtc2bpp_v3.pvr", PixelFormat::Rgba8, Compare::Rgba, 15.0},
      {"pvr/test_image.pvr", PixelFormat::Rgb8, Compare::Rgb, 15.0},
  };
  for (const Texture& texture : table) {
    SCOPED_TRACE(texture.file);
    std::optional<Image> image;
    ASSERT_NO_THROW(image = decodePvr(samples::read(texture.file)));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), 128);
    ASSERT_EQ(image->height(), 128);
    EXPECT_EQ(image->frames[0].format, texture.format);
    const double error = meanError(image->frames[0], reference, texture.compare);
    EXPECT_LE(error, texture.maxMeanError);
  }
}

TEST(PvrTest, OtherTexturesHaveTheirSizeAndFormat) {
  REQUIRE_TESTDATA();
  const struct {
    const char* file;
    int width;
    int height;
    PixelFormat format;
  } table[] = {
      {"pvr/powervr_PVRPrint3DLogo.pvr", 256, 128, PixelFormat::Rgba8},
      {"pvr/powervr_crate.pvr", 64, 64, PixelFormat::Rgb8},
      {"pvr/powervr_title_36.pvr", 128, 128, PixelFormat::GrayAlpha8},
      {"pvr/tacent_v2_PVRBPP2_RGBA_TM.pvr", 1024, 512, PixelFormat::Rgba8},
      {"pvr/tacent_v3_PVRBPP4_UNORM_sRGB_RGBA_T.pvr", 1024, 512, PixelFormat::Rgba8},
      {"pvr/tacent_v3_R4G4B4A4_premultiplied_TP.pvr", 1280, 720, PixelFormat::Rgba8},
  };
  for (const auto& texture : table) {
    SCOPED_TRACE(texture.file);
    std::optional<Image> image;
    ASSERT_NO_THROW(image = decodePvr(samples::read(texture.file)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), texture.width);
    EXPECT_EQ(image->height(), texture.height);
    EXPECT_EQ(image->frames[0].format, texture.format);
  }
}

TEST(PvrTest, OtherPixelFormatsAreClearErrors) {
  REQUIRE_TESTDATA();
  for (const char* file : {"pvr/test_image_pvrtcii2bpp_v3.pvr", "pvr/test_image_pvrtcii4bpp_v3.pvr", "corrupt/test_image-bad_encoding.pvr"}) {
    SCOPED_TRACE(file);
    try {
      decodePvr(samples::read(file));
      ADD_FAILURE() << "decoded";
    } catch (const DecodeError& error) {
      EXPECT_NE(std::string(error.what()).find("unsupported PVR pixel format"), std::string::npos) << error.what();
    }
  }
}

void appendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A version 3 header for a width × height texture of the given pixel format, no metadata.
std::vector<std::uint8_t> version3(std::uint64_t pixelFormat, std::uint32_t width, std::uint32_t height, std::uint32_t flags = 0) {
  std::vector<std::uint8_t> bytes = {'P', 'V', 'R', 3};
  appendLittleEndian(bytes, flags, 4);
  appendLittleEndian(bytes, pixelFormat, 8);
  appendLittleEndian(bytes, 0, 4);  // colour space
  appendLittleEndian(bytes, 0, 4);  // channel type: unsigned normalised bytes
  appendLittleEndian(bytes, height, 4);
  appendLittleEndian(bytes, width, 4);
  for (const std::uint32_t field : {1u, 1u, 1u, 1u, 0u}) appendLittleEndian(bytes, field, 4);  // depth .. metadata
  return bytes;
}

// Channel names in the low half of a version 3 pixel format, their bit counts in the high half.
constexpr std::uint64_t kRgba4444 = 0x0404040461626772ull;

TEST(PvrTest, ContainerFlagsAndPackedChannels) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> pixels;
  } cases[] = {
      {"packed channels fill the word from the top", version3(kRgba4444, 1, 1), {0x11, 0x22, 0x33, 0x44}},
      {"premultiplied colours are divided by alpha", version3(kRgba4444, 1, 1, 2), {64, 128, 191, 136}},
  };
  const std::uint8_t pixel[] = {0x34, 0x12};                   // r=1 g=2 b=3 a=4
  const std::uint8_t premultipliedPixel[] = {0x68, 0x24};  // r=2 g=4 b=6 a=8
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    std::vector<std::uint8_t> bytes = cases[i].bytes;
    const std::uint8_t* stored = i == 0 ? pixel : premultipliedPixel;
    bytes.insert(bytes.end(), stored, stored + 2);
    const std::optional<Image> image = decodePvr(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->frames[0].pixels, cases[i].pixels);
  }

  // A legacy header whose flags say the rows are stored bottom first: I8, 1x2.
  std::vector<std::uint8_t> legacy;
  for (const std::uint32_t field : {52u, 2u, 1u, 0u, 0x10016u, 2u, 8u, 0u, 0u, 0u, 0u}) appendLittleEndian(legacy, field, 4);
  legacy.insert(legacy.end(), {'P', 'V', 'R', '!', 1, 0, 0, 0, 10, 20});
  const std::optional<Image> flipped = decodePvr(legacy);
  ASSERT_TRUE(flipped);
  EXPECT_EQ(flipped->frames[0].pixels, (std::vector<std::uint8_t>{20, 10}));
}

TEST(PvrTest, TruncatedAndOversizedTexturesFailCleanly) {
  EXPECT_THROW(decodePvr(version3(kRgba4444, 64, 64)), DecodeError);             // no pixels
  EXPECT_THROW(decodePvr(version3(kRgba4444, 65536, 65536)), DecodeError);       // over the pixel limit
  EXPECT_THROW(decodePvr(version3(3, 96, 64)), DecodeError);                     // PVRTC side not a power of two
  REQUIRE_TESTDATA();
  samples::expectTruncationsFailCleanly("pvr", decodePvr);
}

// One 64-bit PVRTC block: modulation bits, then the colour word.
void appendBlock(std::vector<std::uint8_t>& data, std::uint32_t modulation, std::uint32_t colours) {
  appendLittleEndian(data, modulation, 4);
  appendLittleEndian(data, colours, 4);
}

constexpr std::uint32_t kBlackAndWhite = 0xffff8000;  // opaque white B, opaque black A, standard modulation

TEST(PvrtcTest, ModulationBlendsTheTwoColours) {
  const struct {
    const char* what;
    pvrtc::BitsPerPixel bitsPerPixel;
    std::uint32_t modulation;
    std::uint32_t colours;
    Rgba expected;
  } cases[] = {
      {"4 bpp code 0 is colour A", pvrtc::BitsPerPixel::Four, 0x00000000, kBlackAndWhite, {0, 0, 0, 255}},
      {"4 bpp code 1 is 3/8 of B", pvrtc::BitsPerPixel::Four, 0x55555555, kBlackAndWhite, {95, 95, 95, 255}},
      {"4 bpp code 2 is 5/8 of B", pvrtc::BitsPerPixel::Four, 0xaaaaaaaa, kBlackAndWhite, {159, 159, 159, 255}},
      {"4 bpp code 3 is colour B", pvrtc::BitsPerPixel::Four, 0xffffffff, kBlackAndWhite, {255, 255, 255, 255}},
      {"punch-through code 2 is half and transparent", pvrtc::BitsPerPixel::Four, 0xaaaaaaaa, kBlackAndWhite | 1, {127, 127, 127, 0}},
      {"2 bpp direct bit 1 is colour B", pvrtc::BitsPerPixel::Two, 0xffffffff, kBlackAndWhite, {255, 255, 255, 255}},
      {"translucent colours keep their alpha", pvrtc::BitsPerPixel::Four, 0x00000000, 0x7fff7ffe, {255, 255, 255, 238}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.what);
    std::vector<std::uint8_t> data;
    for (int block = 0; block < 4; ++block) appendBlock(data, testCase.modulation, testCase.colours);
    const int width = testCase.bitsPerPixel == pvrtc::BitsPerPixel::Two ? 16 : 8;
    ASSERT_EQ(data.size(), pvrtc::dataSize(width, 8, testCase.bitsPerPixel));
    const std::vector<std::uint8_t> pixels = pvrtc::decompress(data, width, 8, testCase.bitsPerPixel);
    for (std::size_t i = 0; i < pixels.size(); i += 4)
      ASSERT_EQ((Rgba{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]}), testCase.expected) << "pixel " << i / 4;
  }
}

TEST(PvrtcTest, TwoBitInterpolatedModeAveragesNeighbours) {
  // Every stored code 2 (5/8 of B), except the first, whose low bit is the mode flag and whose high
  // bit stands for both: code 3. Left-out pixels average their four neighbours.
  std::vector<std::uint8_t> data;
  for (int block = 0; block < 4; ++block) appendBlock(data, 0xaaaaaaaa, kBlackAndWhite | 1);
  const std::vector<std::uint8_t> pixels = pvrtc::decompress(data, 16, 8, pvrtc::BitsPerPixel::Two);
  const auto red = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * 16 + x) * 4]; };
  EXPECT_EQ(red(0, 0), 255);  // stored code 3
  EXPECT_EQ(red(2, 0), 159);  // stored code 2
  EXPECT_EQ(red(1, 0), 191);  // (8 + 5 + 5 + 5 + 2) / 4 = 6 eighths
  EXPECT_EQ(red(3, 0), 159);  // four neighbours of 5 eighths
}

TEST(PvrtcTest, BlocksAreReadInMortonOrderAndCentredOnTheirColour) {
  // 16x8 pixels at 4 bpp: 4x2 blocks. Stored block n gets colour A with red n*4 (of 31), and is at
  // x = n / 2, y = n % 2: y takes the lowest bit, x the next, and the longer side's rest comes after.
  std::vector<std::uint8_t> data;
  for (std::uint32_t n = 0; n < 8; ++n) appendBlock(data, 0, 0x8000 | (n * 4) << 10);
  const std::vector<std::uint8_t> pixels = pvrtc::decompress(data, 16, 8, pvrtc::BitsPerPixel::Four);
  for (int n = 0; n < 8; ++n) {
    const int centreX = (n / 2) * 4 + 2;
    const int centreY = (n % 2) * 4 + 2;
    const int red5 = n * 4;
    EXPECT_EQ(pixels[static_cast<std::size_t>(centreY * 16 + centreX) * 4], (red5 << 3 | red5 >> 2)) << "block " << n;
  }
}

}  // namespace
}  // namespace imaging
