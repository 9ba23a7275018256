/*
 * Exercises resizing from whole images down to single ranges of rows. Small frames are built in
 * memory, wrapped by imageOf where resize needs an Image, and the results are compared byte for
 * byte with flat colours, fixed reference pixels or a second resample. The last test goes below
 * resize: it uses resizeFrame, targetRowsReading and resampleRows together, in that order, to
 * update an existing target in place. Since comparisons are exact, a change in rounding or in the
 * order of arithmetic can fail these tests even when the picture looks the same.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "exif.h"
#include "image_fixtures.h"
#include "imaging/resample.h"
#include "resample_rows.h"

namespace imaging {
namespace {

// Each format listed here needs its own case in flatPixel, which supplies the test colour.
constexpr PixelFormat kAllFormats[] = {PixelFormat::Gray8,  PixelFormat::GrayAlpha8, PixelFormat::Rgb8,
                                       PixelFormat::Rgba8,  PixelFormat::Indexed8,   PixelFormat::Gray16,
                                       PixelFormat::Rgba16, PixelFormat::RgbaF32};

Image imageOf(Frame frame) {
  Image image;
  image.frames.push_back(std::move(frame));
  return image;
}

// Every pixel the same: `pixel` holds one pixel's bytes.
Frame flatFrame(int width, int height, PixelFormat format, const std::vector<std::uint8_t>& pixel) {
  // The pixel must have exactly as many bytes as one pixel of the format, because the loop
  // advances by its size and copies that many bytes each time.
  Frame frame = Frame::allocate(width, height, format);
  for (std::size_t at = 0; at < frame.pixels.size(); at += pixel.size())
    std::memcpy(frame.pixels.data() + at, pixel.data(), pixel.size());
  // Two entries, so that index 1 from flatPixel refers to a real colour.
  if (format == PixelFormat::Indexed8) frame.palette = {{0, 0, 0, 255}, {10, 20, 30, 255}};
  return frame;
}

// Copies the samples in the machine's own byte order, the way 16-bit and float samples lie in a
// frame's byte vector. The type is spelled out by callers because a plain 51234 would otherwise be
// deduced as int and give four bytes instead of two.
template <typename T>
std::vector<std::uint8_t> bytesOf(std::initializer_list<T> samples) {
  std::vector<std::uint8_t> bytes(samples.size() * sizeof(T));
  std::memcpy(bytes.data(), std::data(samples), bytes.size());
  return bytes;
}

// A flat pixel of each format, with partial alpha where there is alpha.
std::vector<std::uint8_t> flatPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::Gray8: return {200};
    case PixelFormat::GrayAlpha8: return {77, 255};
    case PixelFormat::Rgb8: return {255, 3, 128};
    case PixelFormat::Rgba8: return {255, 3, 128, 255};
    case PixelFormat::Indexed8: return {1};
    case PixelFormat::Gray16: return bytesOf<std::uint16_t>({51234});
    case PixelFormat::Rgba16: return bytesOf<std::uint16_t>({65535, 7, 30000, 65535});
    case PixelFormat::RgbaF32: return bytesOf<float>({0.37f, 1.0f, 0.0f, 1.0f});
  }
  // Must not be reached for a format under test: an empty pixel would leave the loop in flatFrame
  // with a step of zero.
  return {};
}

struct SizeCase {
  Size from;
  Size to;
};

// Covers shrinking, enlarging, sides of one pixel, a change along one axis only, and a target
// equal to the source.
constexpr SizeCase kSizes[] = {
    {{100, 50}, {7, 3}},  {{3, 3}, {10, 7}}, {{1, 1}, {5, 5}},   {{1, 40}, {1, 9}},  {{40, 1}, {9, 1}},
    {{17, 5}, {1, 1}},    {{5, 5}, {5, 12}}, {{12, 5}, {3, 5}},  {{64, 64}, {64, 64}},
};

TEST(Resize, ExactSizeAndFlatColourInEveryFormat) {
  for (PixelFormat format : kAllFormats) {
    const std::vector<std::uint8_t> pixel = flatPixel(format);
    for (const SizeCase& c : kSizes) {
      SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(format) << ", " << c.from.width << "x"
                                      << c.from.height << " to " << c.to.width << "x" << c.to.height);
      const Image source = imageOf(flatFrame(c.from.width, c.from.height, format, pixel));
      const Image result = resize(source, c.to.width, c.to.height);
      // These are assertions because the lines below index frames[0] and compare buffers, which
      // means nothing if the shape is already wrong.
      ASSERT_EQ(result.frames.size(), 1u);
      const Frame& frame = result.frames[0];
      ASSERT_EQ(frame.width, c.to.width);
      ASSERT_EQ(frame.height, c.to.height);
      ASSERT_EQ(frame.format, format);
      // Rows times stride accounts for the whole buffer, with nothing left over after the last
      // row.
      ASSERT_EQ(frame.pixels.size(), frame.stride() * c.to.height);
      // Holds only if the weights behind each target pixel add up to exactly one after rounding. A
      // 16-bit 51234 coming back as 51233, or a float off in its last bit, fails here.
      EXPECT_EQ(frame.pixels, flatFrame(c.to.width, c.to.height, format, pixel).pixels) << "the colour changed";
    }
  }
}

// Colour has to be weighted by alpha before it is averaged. With plain averaging the hidden green
// would leak into the pixels along the edge between the halves.
TEST(Resize, TransparentPixelsLendNoColour) {
  // Opaque red on the left, fully transparent green on the right.
  for (PixelFormat format : {PixelFormat::Rgba8, PixelFormat::Rgba16, PixelFormat::RgbaF32}) {
    SCOPED_TRACE(static_cast<int>(format));
    Frame frame = Frame::allocate(16, 4, format);
    const std::vector<std::uint8_t> red = format == PixelFormat::Rgba8    ? std::vector<std::uint8_t>{255, 0, 0, 255}
                                          : format == PixelFormat::Rgba16 ? bytesOf<std::uint16_t>({65535, 0, 0, 65535})
                                                                          : bytesOf<float>({1, 0, 0, 1});
    const std::vector<std::uint8_t> green = format == PixelFormat::Rgba8 ? std::vector<std::uint8_t>{0, 255, 0, 0}
                                            : format == PixelFormat::Rgba16 ? bytesOf<std::uint16_t>({0, 65535, 0, 0})
                                                                            : bytesOf<float>({0, 1, 0, 0});
    const std::size_t pixelBytes = red.size();
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 16; ++x) std::memcpy(frame.row(y) + x * pixelBytes, (x < 8 ? red : green).data(), pixelBytes);
    // One size shrinks and the other enlarges, and both put the centre of their middle column
    // exactly on the edge at x = 8: 2.5 * 16 / 5 and 18.5 * 16 / 37.
    for (Size size : {Size{5, 3}, Size{37, 9}}) {
      const Frame result = resize(imageOf(frame), size.width, size.height).frames[0];
      bool sawPartialAlpha = false;
      for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
          const std::uint8_t* p = result.row(y) + x * pixelBytes;
          // Bytes per channel: 1, 2 or 4. Green therefore starts at p + sample and alpha at p + 3
          // * sample in all three formats.
          const std::size_t sample = pixelBytes / 4;
          std::vector<std::uint8_t> zero(sample, 0);
          EXPECT_EQ(std::memcmp(p + sample, zero.data(), sample), 0) << "green at " << x << "," << y;
          // Partial means neither all zero bytes nor the alpha bytes of the opaque red.
          if (std::memcmp(p + 3 * sample, zero.data(), sample) != 0 &&
              std::memcmp(p + 3 * sample, red.data() + 3 * sample, sample) != 0)
            sawPartialAlpha = true;
        }
      // Shows that the two halves really were blended. Picking the nearest pixel would also keep
      // green at zero, and would pass without this check.
      EXPECT_TRUE(sawPartialAlpha);
    }
  }
}

// Indices are labels, so averaging them would name unrelated colours: halfway between 1 and 3 is
// entry 2, not a mixture.
TEST(Resize, PaletteImagesStayIndexedAndTakeTheNearestPixel) {
  Frame frame = Frame::allocate(4, 3, PixelFormat::Indexed8);
  frame.palette = {{0, 0, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 128}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) frame.row(y)[x] = static_cast<std::uint8_t>((x + y) % 4);
  // A target pixel takes the source pixel under its centre. Across, 0.5 * 2 = 1 and 1.5 * 2 = 3;
  // down, 0.5 * 3 = 1.5 falls in row 1. The stored values there are (1 + 1) % 4 = 2 and (3 + 1) %
  // 4 = 0.
  const Frame half = resize(imageOf(frame), 2, 1).frames[0];
  EXPECT_EQ(half.format, PixelFormat::Indexed8);
  EXPECT_EQ(half.palette, frame.palette);
  EXPECT_EQ(half.pixels, (std::vector<std::uint8_t>{2, 0}));  // source pixels (1,1) and (3,1)
  const Frame doubled = resize(imageOf(frame), 8, 3).frames[0];
  EXPECT_EQ(std::vector<std::uint8_t>(doubled.row(0), doubled.row(0) + 8),
            (std::vector<std::uint8_t>{0, 0, 1, 1, 2, 2, 3, 3}));
}

// A small RGB pattern and what Pillow 9.4's Image.resize(size, Image.BICUBIC) makes of it.
Frame patternFrame() {
  Frame frame = Frame::allocate(8, 6, PixelFormat::Rgb8);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      std::uint8_t* p = frame.row(y) + x * 3;
      // The remainders wrap within the picture, giving hard jumps beside smooth ramps: in row 0,
      // red climbs to 222 at x = 6 and drops to 3 at x = 7.
      p[0] = static_cast<std::uint8_t>((x * 37 + y * 11) % 256);
      p[1] = static_cast<std::uint8_t>((x * x * 7 + y * 53) % 256);
      // Adding 512 keeps the sum positive: x = 7, y = 5 gives 255 - 203 - 65 = -13, which becomes
      // 499 and then 243.
      p[2] = static_cast<std::uint8_t>((255 - x * 29 - y * 13 + 512) % 256);
    }
  return frame;
}

TEST(Resize, MatchesTheReferenceCubicOnASmallPattern) {
  const Frame pattern = patternFrame();
  struct Golden {
    Size size;
    std::vector<std::uint8_t> pixels;
  };
  const Golden goldens[] = {
      {{3, 4}, {36,  22,  225, 139, 113, 149, 146, 163, 74,  52,  103, 207, 155, 152, 131, 166, 121, 56,
                69,  198, 186, 171, 113, 110, 145, 145, 32,  85,  87,  168, 185, 97,  88,  88,  100, 71}},
      {{5, 2}, {24,  68,  231, 81,  94,  186, 142, 140, 139, 213, 140, 92,  105, 145, 42,
                55,  137, 196, 112, 150, 151, 178, 95,  104, 195, 113, 53,  64,  129, 54}},
  };
  for (const Golden& golden : goldens) {
    const Frame result = resize(imageOf(pattern), golden.size.width, golden.size.height).frames[0];
    EXPECT_EQ(result.pixels, golden.pixels) << golden.size.width << "x" << golden.size.height;
  }

  // Alpha varies by column and starts at zero, so this part also fixes how colour is weighted by
  // alpha and divided out again.
  Frame translucent = Frame::allocate(6, 4, PixelFormat::Rgba8);
  const std::uint8_t alphas[] = {0, 255, 128, 64, 200, 255};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      std::uint8_t* p = translucent.row(y) + x * 4;
      p[0] = static_cast<std::uint8_t>(x * 40);
      p[1] = static_cast<std::uint8_t>(y * 60);
      p[2] = static_cast<std::uint8_t>(x * y * 17);
      p[3] = alphas[x];
    }
  // Red and alpha depend on x alone, so they repeat in all three rows: red 37, 54, 143, 188 and
  // alpha 95, 172, 105, 242. The first red stays close to column 1's 40 because column 0, with
  // alpha 0, lends none of its black.
  const std::vector<std::uint8_t> expected = {
      37, 10, 2,  95, 54, 11, 4,  172, 143, 12, 12, 105, 188, 11, 14,  242, 37, 91, 24, 95, 54, 90, 35, 172,
      143, 89, 92, 105, 188, 90, 120, 242, 37, 169, 45, 95, 54, 167, 65, 172, 143, 167, 172, 105, 188, 168, 225, 242};
  EXPECT_EQ(resize(imageOf(translucent), 4, 3).frames[0].pixels, expected);
}

TEST(Resize, EveryFrameAndTheMetadataWithoutOrientation) {
  Image source;
  source.frames = {patternFrame(), patternFrame()};
  source.frames[1].delayMs = 70;
  source.loopCount = 3;
  source.icc = {1, 2, 3};
  // Little-endian TIFF with one IFD0 entry: orientation 6.
  source.exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Copied before the call, so the last check compares the source with what it held earlier rather
  // than with itself.
  const Image before = source;
  // From 8x6 this shrinks the width and enlarges the height in the same call.
  const Image result = resize(source, 4, 9);
  ASSERT_EQ(result.frames.size(), 2u);
  for (const Frame& frame : result.frames) {
    EXPECT_EQ(frame.width, 4);
    EXPECT_EQ(frame.height, 9);
  }
  EXPECT_EQ(result.frames[1].delayMs, 70);
  EXPECT_EQ(result.loopCount, 3);
  EXPECT_EQ(result.icc, source.icc);
  EXPECT_EQ(exifOrientation(source.exif), 6);
  EXPECT_EQ(exifOrientation(result.exif), 1);
  // The TIFF header points to offset 8, where the entry count begins. Zero there means the
  // orientation entry was removed, not rewritten as 1; a missing entry reads as orientation 1.
  EXPECT_EQ(result.exif[8], 0);  // no entries left
  EXPECT_EQ(source.frames[0].pixels, before.frames[0].pixels);
}

TEST(Resize, ATargetWithoutPixelsIsRefused) {
  const Image source = imageOf(patternFrame());
  EXPECT_THROW(resize(source, 0, 5), std::invalid_argument);
  EXPECT_THROW(resize(source, 5, -1), std::invalid_argument);
}

// Rows of a frame changed, and only the target rows that read them made again over the old
// target: the same pixels as resampling the changed frame whole.
TEST(Resize, RemakingTheRowsThatReadChangedRowsGivesTheWholeResample) {
  struct Case {
    Size source;
    Size target;
    // Half open: {10, 12} changes rows 10 and 11.
    RowRange changed;
  };
  // In the halved case a cubic kernel stretched to the 2:1 scale reaches 4 source rows either side
  // of its centre. Target row t is centred at 2t + 1, so rows 3 to 7 are the ones that can read
  // source rows 10 and 11.
  const Case cases[] = {
      {{40, 30}, {20, 15}, {10, 12}},  // halved
      {{40, 30}, {13, 7}, {0, 1}},     // shrunk unevenly, the top row
      {{40, 30}, {17, 11}, {29, 30}},  // the bottom row
      {{20, 15}, {47, 38}, {5, 9}},    // enlarged
      {{40, 30}, {20, 30}, {3, 20}},   // narrower only: a row reads its own row
      {{40, 30}, {40, 9}, {14, 15}},   // lower only
  };
  for (const PixelFormat format : {PixelFormat::Rgba8, PixelFormat::Rgb8, PixelFormat::Rgba16}) {
    for (const Case& c : cases) {
      // The shared fixture, which takes a size and a format, not the fixed 8x6 pattern defined
      // above.
      const Frame before = fixtures::patternFrame(c.source.width, c.source.height, format, 0);
      Frame after = before;
      const Frame other = fixtures::patternFrame(c.source.width, c.source.height, format, 1);
      for (int y = c.changed.first; y < c.changed.end; ++y) std::memcpy(after.row(y), other.row(y), after.stride());

      // Made from the unchanged frame, so its rows are out of date wherever they read a changed
      // row. The range computed next has to cover all of those.
      Frame remade = resizeFrame(before, c.target, 1);
      const RowRange rows = targetRowsReading(c.source.height, c.target.height, c.changed);
      resampleRows(after, remade, rows, 2);
      const Frame whole = resizeFrame(after, c.target, 1);
      // A range one row too short leaves old pixels in the target and shows up here, as does any
      // difference between resampling a few rows and resampling them all.
      EXPECT_TRUE(remade.pixels == whole.pixels)
          << c.source.width << "x" << c.source.height << " to " << c.target.width << "x" << c.target.height
          << ", rows " << c.changed.first << "-" << c.changed.end;
      // The opposite bound: a range naming the whole target would satisfy the comparison above
      // while saving no work.
      EXPECT_LT(rows.end - rows.first, c.target.height) << "every target row remade";
    }
  }
  EXPECT_EQ(targetRowsReading(40, 20, {5, 5}).end, 0);  // nothing changed, nothing to remake
}

}  // namespace
}  // namespace imaging
