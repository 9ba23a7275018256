/*
 * Checks the decoder for the portable bitmap family, P1 to P7, using sample files and short files
 * written out as strings. Samples are compared at a few points with known colours, while the
 * in-memory fixtures compare the whole pixel buffer and so pin down scaling, byte order and
 * polarity. Malformed headers and samples must throw DecodeError; an empty result would fail those
 * tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codecs/decoders.h"
#include "decoder_samples.h"

namespace imaging {
namespace {

using codecs::decodePnm;
using namespace std::string_literals;

// Copies by the string's length, so zero bytes in raw samples survive. A literal that contains
// them needs the s suffix, since conversion from a plain literal stops at the first zero.
std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

TEST(PnmTest, SamplesDecodeLikePillow) {
  REQUIRE_TESTDATA();
  const samples::Sample table[] = {
      {"pnm/hopper.pnm", 128, 128, {{{0, 0, {20, 20, 70, 255}}, {64, 42, {195, 115, 56, 255}}, {127, 127, {131, 161, 213, 255}}}}},
      {"pnm/hopper.ppm", 128, 128, {{{0, 0, {20, 20, 70, 255}}, {64, 42, {195, 115, 56, 255}}, {127, 127, {131, 161, 213, 255}}}}},
      {"pnm/hopper_16bit.pgm", 128, 128, {{{0, 0, {25, 25, 25, 255}}, {64, 42, {132, 132, 132, 255}}, {127, 127, {157, 157, 157, 255}}}}},
      {"pnm/hopper_16bit_plain.pgm", 128, 128, {{{0, 0, {25, 25, 25, 255}}, {64, 42, {132, 132, 132, 255}}, {127, 127, {157, 157, 157, 255}}}}},
      {"pnm/hopper_1bit.pbm", 128, 128, {{{0, 0, {0, 0, 0, 255}}, {64, 42, {255, 255, 255, 255}}, {127, 127, {255, 255, 255, 255}}}}},
      {"pnm/hopper_1bit_plain.pbm", 128, 128, {{{0, 0, {0, 0, 0, 255}}, {64, 42, {255, 255, 255, 255}}, {127, 127, {255, 255, 255, 255}}}}},
      {"pnm/hopper_8bit.pgm", 128, 128, {{{0, 0, {25, 25, 25, 255}}, {64, 42, {132, 132, 132, 255}}, {127, 127, {157, 157, 157, 255}}}}},
      {"pnm/hopper_8bit.ppm", 128, 128, {{{0, 0, {20, 21, 67, 255}}, {64, 42, {195, 113, 63, 255}}, {127, 127, {134, 160, 209, 255}}}}},
      {"pnm/hopper_8bit_plain.pgm", 128, 128, {{{0, 0, {25, 25, 25, 255}}, {64, 42, {132, 132, 132, 255}}, {127, 127, {157, 157, 157, 255}}}}},
      {"pnm/hopper_8bit_plain.ppm", 128, 128, {{{0, 0, {20, 21, 67, 255}}, {64, 42, {195, 113, 63, 255}}, {127, 127, {134, 160, 209, 255}}}}},
      {"pnm/issue-794.pbm", 10, 10, {{{0, 0, {0, 0, 0, 255}}, {5, 3, {0, 0, 0, 255}}, {9, 9, {255, 255, 255, 255}}}}},
      {"pnm/narrow.pbm", 1, 9, {{{0, 0, {255, 255, 255, 255}}, {0, 3, {255, 255, 255, 255}}, {0, 8, {255, 255, 255, 255}}}}},
  };
  // Calls decodePnm directly, so format detection plays no part in a failure here.
  for (const samples::Sample& sample : table) samples::expectDecodesLike(sample, decodePnm);
}

TEST(PnmTest, SixteenBitSamplesStaySixteenBit) {
  REQUIRE_TESTDATA();
  const std::optional<Image> image = decodePnm(samples::read("pnm/hopper_16bit.pgm"));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->frames[0].format, PixelFormat::Gray16);
  std::uint16_t first = 0;
  std::memcpy(&first, image->frames[0].pixels.data(), 2);
  // 6425 is 25 * 257, the 16-bit form of the 8-bit value 25 that the table above expects at this
  // point.
  EXPECT_EQ(first, 6425);  // Pillow's value for the same pixel
}

// The pixels are the expected buffer bytes, with 16-bit samples written as a little-endian host
// stores them.
struct Fixture {
  const char* what;
  std::string bytes;
  PixelFormat format;
  std::vector<std::uint8_t> pixels;
};

TEST(PnmTest, HeaderVariantsAndScaling) {
  // With maxval 4, the sample 4 scales to 255. Raw 16-bit samples are big-endian in the file, so
  // 12 34 becomes 34 12 in memory, and RGB gains an opaque ff ff. Polarity depends on the type: a
  // 1 is black in P1, so 101 gives 0, 255, 0, whereas in the black-and-white P7 map a 1 is white.
  const Fixture fixtures[] = {
      {"comments between every header token", "P2 # a\n2 # b\n1\n# c\n4 0 4\n", PixelFormat::Gray8, {0, 255}},
      {"plain bitmap digits without separators", "P1\n3 1\n101", PixelFormat::Gray8, {0, 255, 0}},
      {"maxval 1000 scales to 16 bits", "P2 1 1 1000 500", PixelFormat::Gray16, {0x00, 0x80}},  // 500 of 1000 rounds to 32768
      {"raw 16-bit RGB keeps its depth", "P6 1 1 65535\n\x12\x34\x56\x78\x9a\xbc"s, PixelFormat::Rgba16,
       {0x34, 0x12, 0x78, 0x56, 0xbc, 0x9a, 0xff, 0xff}},
      {"arbitrary map with alpha", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n\x01\x02\x03\x04"s,
       PixelFormat::Rgba8, {1, 2, 3, 4}},
      {"arbitrary black-and-white map stores 1 for white", "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\nENDHDR\n\x00\x01"s,
       PixelFormat::Gray8, {0, 255}},
  };
  for (const Fixture& fixture : fixtures) {
    SCOPED_TRACE(fixture.what);
    std::optional<Image> image;
    // The optional is declared outside the macro so that the decoded image is still there for the
    // checks that follow.
    ASSERT_NO_THROW(image = decodePnm(bytesOf(fixture.bytes)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->frames[0].format, fixture.format);
    EXPECT_EQ(image->frames[0].pixels, fixture.pixels);
  }
}

TEST(PnmTest, DamagedFilesAreErrors) {
  // Each entry is meant to break one rule. The 16384x16384 header promises 805,306,368 bytes and
  // supplies three; 65535x65535 comes to 4,294,836,225 pixels, just under what 32 bits can hold,
  // so that limit has to work without any overflow. The maxval 65536 is one past the largest
  // 16-bit value.
  const std::pair<const char*, std::string> cases[] = {
      {"negative width", "P5 -1 1 255\n\x01"s},
      {"sample above maxval", "P2 1 1 7 8"},
      {"maxval 0", "P5 1 1 0\n\x00"},
      {"maxval above 16 bits", "P5 1 1 65536\n\x00\x00"},
      {"huge size with no data", "P6 16384 16384 255\n\x01\x02\x03"},
      {"more pixels than allowed", "P5 65535 65535 255\n"},
      {"letter in a plain sample", "P2 2 1 255 1 x"},
      {"bitmap digit other than 0 or 1", "P1 2 1 1 2"},
      {"unknown arbitrary map field", "P7\nWIDTH 1\nHEIGHT 1\nCOLOUR 3\nENDHDR\n"},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    // The type marks are recognisable, so the decoder has to report an error and not merely
    // decline the file.
    EXPECT_THROW(decodePnm(bytesOf(text)), DecodeError);
  }
}

TEST(PnmTest, CorruptAndTruncatedSamplesFailCleanly) {
  REQUIRE_TESTDATA();
  // The same rule as the negative width above, this time in a file from the corrupt samples.
  EXPECT_THROW(decodePnm(samples::read("corrupt/negative_size.ppm")), DecodeError);
  samples::expectTruncationsFailCleanly("pnm", decodePnm);
}

}  // namespace
}  // namespace imaging
