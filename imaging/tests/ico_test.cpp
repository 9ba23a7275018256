#include <gtest/gtest.h>

#include <vector>

#include "codecs/decoders.h"
#include "decoder_samples.h"

namespace imaging {
namespace {

using codecs::decodeIco;

TEST(IcoTest, SamplesDecodeTheirLargestEntryLikePillow) {
  REQUIRE_TESTDATA();
  const samples::Sample table[] = {
      {"ico/black_and_white.ico", 16, 16, {{{0, 0, {0, 0, 0, 255}}, {8, 5, {255, 255, 255, 255}}, {15, 15, {0, 0, 0, 255}}}}},
      {"ico/deerstalker.cur", 32, 32, {{{0, 0, {0, 0, 25, 218}}, {16, 10, {94, 97, 96, 255}}, {31, 31, {0, 0, 0, 0}}}}},
      {"ico/hopper.ico", 16, 16, {{{0, 0, {1, 1, 9, 255}}, {8, 5, {151, 53, 29, 255}}, {15, 15, {5, 7, 14, 255}}}}},
      {"ico/hopper_256x256.ico", 256, 256, {{{0, 0, {17, 19, 58, 255}}, {128, 85, {136, 61, 44, 255}}, {255, 255, {112, 145, 206, 255}}}}},
      {"ico/hopper_draw.ico", 16, 16, {{{0, 0, {255, 0, 0, 255}}, {8, 5, {151, 53, 29, 255}}, {15, 15, {255, 0, 0, 255}}}}},
      {"ico/hopper_mask.ico", 16, 16, {{{0, 0, {0, 0, 0, 0}}, {8, 5, {255, 255, 255, 255}}, {15, 15, {0, 0, 0, 255}}}}},
      {"ico/multiple_entries_with_different_bit_depth.ico", 48, 48, {{{0, 0, {2, 2, 4, 255}}, {24, 16, {85, 81, 93, 255}}, {47, 47, {253, 253, 250, 255}}}}},
      {"ico/pillow.ico", 256, 256, {{{0, 0, {0, 0, 0, 0}}, {128, 85, {13, 22, 2, 255}}, {255, 255, {0, 0, 0, 0}}}}},
      {"ico/png_l8.ico", 32, 32, {{{0, 0, {131, 131, 131, 255}}, {16, 10, {145, 145, 145, 255}}, {31, 31, {130, 130, 130, 255}}}}},
      {"ico/python.ico", 48, 48, {{{0, 0, {0, 0, 0, 0}}, {24, 16, {61, 115, 160, 255}}, {47, 47, {0, 0, 0, 0}}}}},
  };
  for (const samples::Sample& sample : table) samples::expectDecodesLike(sample, decodeIco);
}

void append(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// An icon of one 2x2 bitmap entry: BITMAPINFOHEADER with the doubled height, the given palette,
// colour rows and 1-bit mask rows (bottom row first, each padded to four bytes).
std::vector<std::uint8_t> icon(std::uint16_t bits, const std::vector<std::uint8_t>& palette,
                               const std::vector<std::uint8_t>& colours, const std::vector<std::uint8_t>& mask) {
  std::vector<std::uint8_t> dib;
  for (const std::uint32_t field : {40u, 2u, 4u}) append(dib, field, 4);
  append(dib, 1, 2);
  append(dib, bits, 2);
  for (int field = 0; field < 6; ++field) append(dib, 0, 4);  // BI_RGB, sizes, resolution, colour counts
  dib.insert(dib.end(), palette.begin(), palette.end());
  dib.insert(dib.end(), colours.begin(), colours.end());
  dib.insert(dib.end(), mask.begin(), mask.end());
  std::vector<std::uint8_t> bytes = {0, 0, 1, 0, 1, 0, 2, 2, 0, 0, 1, 0};
  append(bytes, bits, 2);
  append(bytes, static_cast<std::uint32_t>(dib.size()), 4);
  append(bytes, 22, 4);
  bytes.insert(bytes.end(), dib.begin(), dib.end());
  return bytes;
}

TEST(IcoTest, TransparencyComesFromAlphaOrElseTheMask) {
  // Bottom row first. Mask: the bottom-left pixel (row 1, column 0) is transparent.
  const std::vector<std::uint8_t> mask = {0x80, 0, 0, 0, 0x00, 0, 0, 0};
  const std::optional<Image> masked =
      decodeIco(icon(32, {}, {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0}, mask));
  ASSERT_TRUE(masked);
  EXPECT_EQ(masked->frames[0].pixels,
            (std::vector<std::uint8_t>{9, 8, 7, 255, 12, 11, 10, 255, 3, 2, 1, 0, 6, 5, 4, 255}));

  // Any alpha byte set: the pixels' own alpha wins and the mask is ignored.
  const std::optional<Image> alpha =
      decodeIco(icon(32, {}, {1, 2, 3, 10, 4, 5, 6, 20, 7, 8, 9, 30, 10, 11, 12, 40}, mask));
  ASSERT_TRUE(alpha);
  EXPECT_EQ(alpha->frames[0].pixels,
            (std::vector<std::uint8_t>{9, 8, 7, 30, 12, 11, 10, 40, 3, 2, 1, 10, 6, 5, 4, 20}));
}

TEST(IcoTest, DamagedIconsAreErrors) {
  REQUIRE_TESTDATA();
  // The bomb's directory says 16x16; its bitmap header says 65535x65535.
  for (const char* file : {"corrupt/decompression_bomb.ico", "corrupt/Bad_smile-incorrect-image-length.ico"}) {
    SCOPED_TRACE(file);
    EXPECT_THROW(decodeIco(samples::read(file)), DecodeError);
  }
  std::vector<std::uint8_t> outside = icon(32, {}, std::vector<std::uint8_t>(16), {});
  outside[18] = 0xff;  // the only entry's offset points past the file
  EXPECT_THROW(decodeIco(outside), DecodeError);
  samples::expectTruncationsFailCleanly("ico", decodeIco);
}

}  // namespace
}  // namespace imaging
