/*
 * Checks GIF decoding through decodeAny against sample files and against small GIFs that writeGif
 * builds in memory with giflib's encoder. The samples come with a table of expected sizes, formats
 * and single pixels, read at given frames and positions. The built files cover cases where the
 * exact layout matters: frames past the screen edge, indices beyond a colour table, cut data and
 * sizes too large to composite. Since animated frames are composited, a pixel expected in a later
 * frame also depends on how the earlier ones were drawn and disposed of.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "decoder_checks.h"
#include "imaging/codec.h"
#include "testing/testdata.h"

namespace imaging {
namespace {

using decoder_checks::PixelProbe;

// A probe reads frame, x, y, then the colour, with frames counted from 0: in chi.gif, with 31
// frames, {30, 106, 160, ...} looks at the last one.
struct GifSample {
  const char* file;
  int width;
  int height;
  std::size_t frames;
  PixelFormat format;  // a lone full-screen image keeps its palette; animations are composited
  std::vector<PixelProbe> probes;  // values from Pillow
};

const std::vector<GifSample>& gifSamples() {
  static const std::vector<GifSample> samples = {
      {"chi.gif", 320, 240, 31, PixelFormat::Rgba8,
       {{0, 0, 0, {0, 1, 0, 255}}, {0, 160, 120, {254, 255, 252, 255}}, {30, 106, 160, {176, 178, 174, 255}}}},
      {"dispose_bgnd.gif", 100, 100, 5, PixelFormat::Rgba8,
       {{0, 50, 50, {30, 144, 255, 255}}, {4, 0, 0, {135, 206, 235, 255}}, {4, 33, 66, {255, 255, 0, 255}}}},
      {"dispose_bgnd_transparency.gif", 38, 32, 10, PixelFormat::Rgba8,
       {{0, 0, 0, {22, 18, 4, 0}}, {0, 19, 16, {239, 186, 25, 255}}, {9, 12, 21, {210, 157, 0, 255}}}},
      {"dispose_none.gif", 100, 100, 5, PixelFormat::Rgba8,
       {{0, 33, 66, {30, 144, 255, 255}}, {4, 50, 50, {0, 0, 0, 255}}, {4, 33, 66, {255, 255, 0, 255}}}},
      {"dispose_prev.gif", 100, 100, 5, PixelFormat::Rgba8,
       {{0, 99, 99, {135, 206, 235, 255}}, {4, 50, 50, {30, 144, 255, 255}}, {4, 33, 66, {255, 255, 0, 255}}}},
      {"first_frame_transparency.gif", 75, 50, 1, PixelFormat::Rgba8,
       {{0, 0, 0, {255, 0, 0, 0}}, {0, 37, 25, {0, 255, 0, 255}}, {0, 74, 49, {255, 0, 0, 0}}}},
      {"hopper.gif", 128, 128, 1, PixelFormat::Indexed8,
       {{0, 0, 0, {19, 20, 67, 255}}, {0, 64, 64, {171, 79, 50, 255}}, {0, 127, 127, {131, 153, 201, 255}}}},
      {"hopper_resized.gif", 64, 64, 1, PixelFormat::Indexed8,
       {{0, 0, 0, {16, 19, 62, 255}}, {0, 32, 32, {214, 124, 98, 255}}, {0, 21, 42, {15, 10, 13, 255}}}},
      {"missing_background.gif", 32, 32, 4, PixelFormat::Rgba8,
       {{0, 0, 0, {0, 0, 0, 0}}, {0, 16, 16, {77, 132, 40, 255}}, {3, 16, 16, {77, 132, 40, 255}}}},
      {"no_palette.gif", 1, 1, 2, PixelFormat::Rgba8, {{0, 0, 0, {0, 0, 0, 255}}, {1, 0, 0, {0, 0, 0, 255}}}},
      {"test.colors.gif", 807, 606, 1, PixelFormat::Indexed8,
       {{0, 0, 0, {0, 0, 0, 255}}, {0, 403, 303, {255, 0, 255, 255}}, {0, 269, 404, {255, 255, 255, 255}}}},
      {"text_mono.gif", 100, 30, 1, PixelFormat::Indexed8,
       {{0, 0, 0, {255, 255, 255, 255}}, {0, 99, 29, {255, 255, 255, 255}}}},
      {"transparent.gif", 200, 150, 1, PixelFormat::Indexed8,
       {{0, 0, 0, {255, 255, 255, 0}}, {0, 100, 75, {134, 60, 60, 255}}, {0, 66, 100, {255, 255, 255, 0}}}},
      {"transparent_dispose.gif", 3, 1, 3, PixelFormat::Rgba8,
       {{0, 0, 0, {0, 0, 0, 0}}, {0, 1, 0, {0, 0, 255, 255}}, {2, 1, 0, {0, 0, 255, 255}}}},
  };
  return samples;
}

std::vector<std::uint8_t> gifSample(const std::string& name) {
  return testing_support::readBytes(testing_support::testdataRoot() / "gif" / name);
}

TEST(GifTest, DecodesEverySampleLikeAnIndependentDecoder) {
  REQUIRE_TESTDATA();
  for (const GifSample& sample : gifSamples()) {
    SCOPED_TRACE(sample.file);
    const auto image = decodeAny(gifSample(sample.file));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width(), sample.width);
    EXPECT_EQ(image->height(), sample.height);
    // Must stop the test on a mismatch, because the probes below index frames directly.
    ASSERT_EQ(image->frames.size(), sample.frames);
    // Every frame must fill the whole screen size, even where the file stores only a smaller
    // rectangle for it.
    for (const Frame& frame : image->frames) {
      EXPECT_EQ(frame.width, sample.width);
      EXPECT_EQ(frame.height, sample.height);
      EXPECT_EQ(frame.format, sample.format);
    }
    for (const PixelProbe& probe : sample.probes) {
      const Rgba actual = decoder_checks::rgbaAt(image->frames[probe.frame], probe.x, probe.y);
      // Tolerance 0: GIF colours come straight from a palette, so nothing may be rounded.
      EXPECT_TRUE(decoder_checks::sameRgba(actual, probe.expected, 0))
          << "frame " << probe.frame << " at " << probe.x << "," << probe.y << ": " << decoder_checks::describe(actual)
          << " instead of " << decoder_checks::describe(probe.expected);
    }
  }
}

TEST(GifTest, KeepsDelaysAndLoopCount) {
  REQUIRE_TESTDATA();
  const auto looping = decodeAny(gifSample("chi.gif"));
  ASSERT_TRUE(looping.has_value());
  EXPECT_EQ(looping->loopCount, 0);  // the looping extension says for ever
  // GIF stores delays in hundredths of a second, so 100 ms is a stored 10.
  EXPECT_EQ(looping->frames.front().delayMs, 100);

  const auto once = decodeAny(gifSample("transparent_dispose.gif"));
  ASSERT_TRUE(once.has_value());
  EXPECT_EQ(once->loopCount, 1);  // no looping extension: played once
  std::vector<int> delays;
  for (const Frame& frame : once->frames) delays.push_back(frame.delayMs);
  // Comparing whole vectors checks the number of frames along with their delays.
  EXPECT_EQ(delays, (std::vector<int>{100, 500, 500}));
}

// Frame 1 paints blue at (5, 10); each file then disposes of it its own way before frame 2.
TEST(GifTest, AppliesEachDisposalMethod) {
  REQUIRE_TESTDATA();
  struct Case {
    const char* file;
    Rgba frame2;
  };
  const Case cases[] = {
      {"dispose_none.gif", {0, 0, 255, 255}},        // left in place
      {"dispose_bgnd.gif", {0, 0, 0, 0}},            // cleared to transparent, as browsers do
      {"dispose_prev.gif", {135, 206, 235, 255}},    // back to what frame 0 showed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto image = decodeAny(gifSample(c.file));
    ASSERT_TRUE(image.has_value());
    // Disposal happens only after a frame has been shown, so frame 1 looks the same in all three
    // files and the difference appears in frame 2.
    EXPECT_EQ(decoder_checks::rgbaAt(image->frames[1], 5, 10), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(decoder_checks::rgbaAt(image->frames[2], 5, 10), c.frame2);
  }
}

// Small GIFs written with giflib's encoder, for what the samples do not show.
struct FrameSpec {
  int left = 0;
  int top = 0;
  int width = 1;
  int height = 1;
  // Row by row, and at least width x height entries, since writeGif copies rows without checking.
  // The defaults describe one pixel at the origin with index 1, red in writeGif's table.
  std::vector<std::uint8_t> indices = {1};
  // At most 4, because writeGif takes the entries from its four colours, and a power of two,
  // because giflib makes no table of another size.
  int localColors = 0;  // a local table of this many entries instead of the global one
};

// giflib's write callback. UserData carries the vector given to EGifOpen, and returning the full
// length reports success; a smaller number would count as a write error.
int appendToVector(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

std::vector<std::uint8_t> writeGif(int screenWidth, int screenHeight, const std::vector<FrameSpec>& frames) {
  std::vector<std::uint8_t> out;
  int error = 0;
  // The encoder keeps the address of out, so the vector must stay in place until the file is
  // closed.
  GifFileType* gif = EGifOpen(&out, appendToVector, &error);
  EXPECT_NE(gif, nullptr);
  const GifColorType colors[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* global = GifMakeMapObject(4, colors);
  // Has to come before the screen descriptor, which writes the signature with the version in it.
  EGifSetGifVersion(gif, true);
  EXPECT_EQ(EGifPutScreenDesc(gif, screenWidth, screenHeight, 2, 0, global), GIF_OK);
  for (const FrameSpec& frame : frames) {
    // A local table holds the first entries of the same colours: with 2, only black and red.
    ColorMapObject* local = frame.localColors > 0 ? GifMakeMapObject(frame.localColors, colors) : nullptr;
    EXPECT_EQ(EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, false, local), GIF_OK);
    // EGifPutLine wants a writable row, so each one is copied out of the const frame.
    std::vector<GifPixelType> row(static_cast<std::size_t>(frame.width));
    for (int y = 0; y < frame.height; ++y) {
      std::copy_n(frame.indices.begin() + y * frame.width, frame.width, row.begin());
      EXPECT_EQ(EGifPutLine(gif, row.data(), frame.width), GIF_OK);
    }
    // giflib works with its own copy of the table, so this one can go at once; for a frame without
    // a local table the call gets null and does nothing.
    GifFreeMapObject(local);
  }
  // Closing writes the trailer byte and frees the encoder, so out is complete only after this.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(global);
  return out;
}

TEST(GifTest, ClipsAFramePartlyOutsideTheScreen) {
  // The second frame starts at (2, 2) and reaches to (5, 5), so only its top-left 2 x 2 pixels
  // land on the 4 x 4 screen. Pixel (1, 1) must keep the first frame's red while (3, 3) turns
  // blue, and the width must stay 4 instead of growing to 6.
  const std::vector<std::uint8_t> bytes =
      writeGif(4, 4, {{0, 0, 4, 4, std::vector<std::uint8_t>(16, 1)}, {2, 2, 4, 4, std::vector<std::uint8_t>(16, 3)}});
  const auto image = decodeAny(bytes);
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->frames.size(), 2u);
  EXPECT_EQ(image->width(), 4);
  EXPECT_EQ(decoder_checks::rgbaAt(image->frames[1], 1, 1), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(decoder_checks::rgbaAt(image->frames[1], 3, 3), (Rgba{0, 0, 255, 255}));
}

TEST(GifTest, IndexBeyondTheColourTableIsOpaqueBlack) {
  // A two-entry local table still codes indices up to 3.
  const std::vector<std::uint8_t> bytes = writeGif(2, 1, {{0, 0, 2, 1, {1, 3}, 2}});
  const auto image = decodeAny(bytes);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(decoder_checks::rgbaAt(image->frames[0], 0, 0), (Rgba{255, 0, 0, 255}));
  // Index 3 is blue in the global table, so black also shows that the decoder does not fall back
  // to that table.
  EXPECT_EQ(decoder_checks::rgbaAt(image->frames[0], 1, 0), (Rgba{0, 0, 0, 255}));
}

// A file cut inside its last frame has lost that frame and fails; one that only lacks its trailer,
// or has junk after it, has every frame whole.
TEST(GifTest, ACutFrameIsAnErrorAMissingTrailerIsNot) {
  const std::vector<std::uint8_t> whole =
      writeGif(8, 8, {{0, 0, 8, 8, std::vector<std::uint8_t>(64, 1)}, {0, 0, 8, 8, std::vector<std::uint8_t>(64, 2)}});
  ASSERT_EQ(whole.back(), 0x3B);
  ASSERT_EQ(decodeAny(whole)->frames.size(), 2u);

  // The last two bytes are the trailer and the empty block that ends the image data; taking six
  // removes four bytes of the data as well.
  const std::vector<std::uint8_t> cut(whole.begin(), whole.end() - 6);  // into the second image's pixel data
  EXPECT_THROW(decodeAny(cut), DecodeError);

  const std::vector<std::uint8_t> untidy(whole.begin(), whole.end() - 1);
  // The empty tail is the file that just lacks its trailer; the five zero bytes stand where the
  // trailer should be.
  for (const std::vector<std::uint8_t>& tail : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>(5, 0)}) {
    std::vector<std::uint8_t> bytes = untidy;
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    const auto image = decodeAny(bytes);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->frames.size(), 2u);
    // The bottom-right pixel is the last one coded, so it shows that the final frame was read to
    // its end.
    EXPECT_EQ(decoder_checks::rgbaAt(image->frames[1], 7, 7), decoder_checks::rgbaAt(decodeAny(whole)->frames[1], 7, 7));
  }
}

TEST(GifTest, RefusesTooManyPixelsBeforeAllocating) {
  REQUIRE_TESTDATA();
  const auto bomb = testing_support::readBytes(testing_support::testdataRoot() / "corrupt" / "decompression_bomb.gif");
  EXPECT_THROW(decodeAny(bomb), DecodeError);
  // The only image is a single pixel, so the refusal has to come from the screen size, 600,000,000
  // pixels.
  EXPECT_THROW(decodeAny(writeGif(30000, 20000, {FrameSpec{}})), DecodeError);
}

TEST(GifTest, RefusesALongAnimationBeyondTheBudgetUpFront) {
  // 300 one-pixel images on an 8192 x 8192 screen would composite into 300 frames of 256 MiB.
  const std::vector<std::uint8_t> bytes = writeGif(8192, 8192, std::vector<FrameSpec>(300));
  // Caught by hand instead of with EXPECT_THROW, because the message matters: it must mention
  // frames, which tells this refusal from one about something else. All frames together would need
  // 300 x 256 MiB, about 73 GiB.
  try {
    decodeAny(bytes);
    FAIL() << "decoded";
  } catch (const DecodeError& error) {
    EXPECT_NE(std::string(error.what()).find("frames"), std::string::npos) << error.what();
  }
}

TEST(GifTest, DamagedSamplesGiveAnErrorOrAnImage) {
  REQUIRE_TESTDATA();
  // One of each structure: interlaced, local tables only, no table, disposal with transparency, a
  // frame smaller than the screen. Damage in the long animations costs time and finds nothing new.
  for (const char* name : {"hopper_resized.gif", "missing_background.gif", "no_palette.gif", "transparent_dispose.gif",
                           "dispose_prev.gif", "first_frame_transparency.gif", "text_mono.gif"})
    decoder_checks::expectDamageIsHandled(gifSample(name), name);
  // Unlike the damaged samples above, these two may not give an image: they must throw.
  for (const char* name : {"decompression_bomb.gif", "zero_width.gif"}) {
    const auto bytes = testing_support::readBytes(testing_support::testdataRoot() / "corrupt" / name);
    EXPECT_THROW(decodeAny(bytes), DecodeError) << name;
  }
}

}  // namespace
}  // namespace imaging
