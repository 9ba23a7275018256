/*
 * Checks the TGA decoder against sample files with known pixels and against tiny files built in
 * memory. The built ones come from header, which writes the fixed 18 bytes, joined by operator+ to
 * hand-written pixel data, so each case shows its whole input. They cover row order, alpha,
 * run-length packets and damage. The tests that read samples start with REQUIRE_TESTDATA; those on
 * built files need no test data.
 */
#include <gtest/gtest.h>

#include <vector>

#include "codecs/decoders.h"
#include "decoder_samples.h"

namespace imaging {
namespace {

using codecs::decodeTga;
using codecs::sniffTga;

// Each row gives a file, its size and three probes of position and RGBA. The raw and run-length
// files of one picture share their expected values although they store it differently, so a
// mistake in packets or row order shows as a difference between neighbouring rows.
TEST(TgaTest, SamplesDecodeLikePillow) {
  REQUIRE_TESTDATA();
  const samples::Sample table[] = {
      {"tga/200x32_l_bl_raw.tga", 200, 32, {{{0, 0, {0, 0, 0, 255}}, {100, 10, {159, 159, 159, 255}}, {199, 31, {198, 198, 198, 255}}}}},
      {"tga/200x32_l_tl_rle.tga", 200, 32, {{{0, 0, {0, 0, 0, 255}}, {100, 10, {159, 159, 159, 255}}, {199, 31, {198, 198, 198, 255}}}}},
      {"tga/200x32_la_bl_raw.tga", 200, 32, {{{0, 0, {0, 0, 0, 252}}, {100, 10, {159, 159, 159, 6}}, {199, 31, {198, 198, 198, 255}}}}},
      {"tga/200x32_la_tl_rle.tga", 200, 32, {{{0, 0, {0, 0, 0, 252}}, {100, 10, {159, 159, 159, 6}}, {199, 31, {198, 198, 198, 255}}}}},
      {"tga/200x32_p_bl_raw.tga", 200, 32, {{{0, 0, {6, 42, 6, 255}}, {100, 10, {194, 70, 46, 255}}, {199, 31, {93, 132, 0, 255}}}}},
      {"tga/200x32_p_tl_rle.tga", 200, 32, {{{0, 0, {6, 42, 6, 255}}, {100, 10, {194, 70, 46, 255}}, {199, 31, {93, 132, 0, 255}}}}},
      {"tga/200x32_rgb_bl_raw.tga", 200, 32, {{{0, 0, {9, 41, 4, 255}}, {100, 10, {195, 71, 46, 255}}, {199, 31, {93, 130, 2, 255}}}}},
      {"tga/200x32_rgb_bl_rle.tga", 200, 32, {{{0, 0, {9, 41, 4, 255}}, {100, 10, {195, 71, 46, 255}}, {199, 31, {93, 130, 2, 255}}}}},
      {"tga/200x32_rgba_bl_rle.tga", 200, 32, {{{0, 0, {9, 41, 4, 255}}, {100, 10, {195, 71, 46, 58}}, {199, 31, {93, 130, 2, 255}}}}},
      {"tga/200x32_rgba_tl_raw.tga", 200, 32, {{{0, 0, {9, 41, 4, 255}}, {100, 10, {195, 71, 46, 58}}, {199, 31, {93, 130, 2, 255}}}}},
      {"tga/cross_scan_line.tga", 2, 2, {{{0, 0, {255, 255, 255, 255}}, {1, 0, {0, 0, 0, 255}}, {1, 1, {255, 255, 255, 255}}}}},
      {"tga/p_16.tga", 128, 128, {{{0, 0, {255, 0, 0, 255}}, {64, 42, {255, 0, 0, 255}}, {127, 127, {255, 255, 255, 255}}}}},
      {"tga/rgb32rle_top_right.tga", 199, 199, {{{0, 0, {255, 255, 255, 0}}, {99, 66, {0, 0, 255, 164}}, {198, 198, {255, 255, 255, 0}}}}},
      {"tga/rgba16.tga", 2, 1, {{{0, 0, {172, 0, 255, 255}}, {1, 0, {0, 255, 82, 255}}, {1, 0, {0, 255, 82, 255}}}}},
      {"tga/tga_id_field.tga", 100, 100, {{{0, 0, {255, 255, 255, 255}}, {50, 33, {255, 255, 255, 255}}, {99, 99, {255, 255, 255, 255}}}}},
  };
  for (const samples::Sample& sample : table) samples::expectDecodesLike(sample, decodeTga);
}

// The probes above compare colours, which an expanded palette would satisfy as well. This pins the
// frame format, so a colour-mapped file has to stay indexed.
TEST(TgaTest, ColourMappedFilesKeepTheirPalette) {
  REQUIRE_TESTDATA();
  const std::optional<Image> image = decodeTga(samples::read("tga/200x32_p_bl_raw.tga"));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->frames[0].format, PixelFormat::Indexed8);
}

// A header of 18 bytes: no image ID, the given map and type, origin 0,0, then size, depth and descriptor.
std::vector<std::uint8_t> header(std::uint8_t type, std::uint8_t width, std::uint8_t height, std::uint8_t depth,
                                 std::uint8_t descriptor, std::uint16_t mapLength = 0, std::uint8_t mapBits = 0) {
  // Multi-byte fields are little-endian: a mapLength of 258 is stored as 2, 1. Width and height
  // have their high byte fixed at 0, so sizes stop at 255. A mapLength above 0 also sets the flag
  // in the second byte that says a map is present; the map's bytes must then come first in the
  // appended data.
  return {0,
          static_cast<std::uint8_t>(mapLength > 0 ? 1 : 0),
          type,
          0, 0,  // first map entry
          static_cast<std::uint8_t>(mapLength), static_cast<std::uint8_t>(mapLength >> 8),
          mapBits,
          0, 0, 0, 0,  // origin on screen
          width, 0, height, 0,
          depth,
          descriptor};
}

// The left operand is a copy, so the appended bytes land in the result and neither argument
// changes.
std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> bytes, const std::vector<std::uint8_t>& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
  return bytes;
}

TEST(TgaTest, OriginsAndAlphaSemantics) {
  // Two gray pixels a row, two rows; stored rows: {1, 2}, {3, 4}.
  const std::vector<std::uint8_t> gray = {1, 2, 3, 4};
  // In the descriptor, 0x20 means rows from the top, 0x10 pixels from the right, and the low four
  // bits count alpha bits: 0x28 is top-left with 8. Packet 0x82 repeats its value (0x82 & 0x7f) +
  // 1 = 3 times, past the end of a two-pixel row, and 0x00 brings one literal pixel. Colours are
  // stored blue first, so 10, 20, 30 comes out as 30, 20, 10. The 16-bit pixel 0x001f has blue at
  // 31 of 31 and its top bit, the alpha, clear.
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    PixelFormat format;
    std::vector<std::uint8_t> pixels;
  } cases[] = {
      {"bottom-left origin: the first stored row is the last", header(3, 2, 2, 8, 0x00) + gray, PixelFormat::Gray8, {3, 4, 1, 2}},
      {"top-left origin", header(3, 2, 2, 8, 0x20) + gray, PixelFormat::Gray8, {1, 2, 3, 4}},
      {"top-right origin", header(3, 2, 2, 8, 0x30) + gray, PixelFormat::Gray8, {2, 1, 4, 3}},
      {"run-length packets run across rows", header(11, 2, 2, 8, 0x20) + std::vector<std::uint8_t>{0x82, 9, 0x00, 5},
       PixelFormat::Gray8, {9, 9, 9, 5}},
      {"32-bit pixels whose alpha is all zero and undeclared are opaque",
       header(2, 1, 1, 32, 0x20) + std::vector<std::uint8_t>{10, 20, 30, 0}, PixelFormat::Rgb8, {30, 20, 10}},
      {"32-bit pixels with declared alpha keep it", header(2, 1, 1, 32, 0x28) + std::vector<std::uint8_t>{10, 20, 30, 0},
       PixelFormat::Rgba8, {30, 20, 10, 0}},
      {"16-bit pixels with one alpha bit", header(2, 1, 1, 16, 0x21) + std::vector<std::uint8_t>{0x1f, 0x00},
       PixelFormat::Rgba8, {0, 0, 255, 0}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.what);
    ASSERT_TRUE(sniffTga(testCase.bytes));
    // Declared outside the macro, since the statement inside it has a scope of its own and the
    // checks below need the result.
    std::optional<Image> image;
    ASSERT_NO_THROW(image = decodeTga(testCase.bytes));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->frames[0].format, testCase.format);
    EXPECT_EQ(image->frames[0].pixels, testCase.pixels);
  }
}

// The inputs in numbers: packet 0x82 asks for 3 pixels where the image has 2; index 2 meets a map
// whose entries are 0 and 1; a 4 x 4 image of 24 bits needs 48 bytes and gets 3; packet 0xff fills
// 128 of 255 * 255 = 65025 pixels.
TEST(TgaTest, DamagedFilesAreErrors) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"run-length packet past the last pixel", header(11, 2, 1, 8, 0x20) + std::vector<std::uint8_t>{0x82, 9}},
      {"colour index outside the map", header(1, 1, 1, 8, 0x20, 2, 24) + std::vector<std::uint8_t>{0, 0, 0, 1, 1, 1, 2}},
      {"pixels missing", header(2, 4, 4, 24, 0x20) + std::vector<std::uint8_t>{1, 2, 3}},
      {"a large image with hardly any run-length data", header(10, 255, 255, 24, 0x20) + std::vector<std::uint8_t>{0xff, 1, 2, 3}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.what);
    EXPECT_THROW(decodeTga(testCase.bytes), DecodeError);
  }
}

// Two kinds of refusal: the truncated file makes decodeTga throw, while decodeAny gives an empty
// result, not an exception, for a file that no decoder accepts.
TEST(TgaTest, CorruptAndTruncatedSamplesFailCleanly) {
  REQUIRE_TESTDATA();
  EXPECT_THROW(decodeTga(samples::read("corrupt/cross_scan_line_truncated.tga")), DecodeError);
  EXPECT_FALSE(decodeAny(samples::read("corrupt/p_8.tga")));  // a map of 8-bit entries is no TGA header
  samples::expectTruncationsFailCleanly("tga", decodeTga);
}

}  // namespace
}  // namespace imaging
