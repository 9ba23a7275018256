#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <tuple>
#include <vector>

#include <webp/encode.h>
#include <webp/mux.h>

#include "codecs/decoders.h"
#include "codecs/jpeg.h"
#include "exif.h"
#include "image_fixtures.h"
#include "imaging/convert.h"
#include "imaging/resample.h"
#include "picture_difference.h"
#include "pixel_convert.h"
#include "testing/testdata.h"

namespace imaging {
namespace {

using testing_support::readBytes;
using testing_support::testdataRoot;

const EncodeOptions kNearlyLossless{OutputFormat::Jpeg, 100};

// What the general path makes: the whole picture decoded upright, then resized.
Frame resizedReference(const std::vector<std::uint8_t>& bytes, Size size) {
  return resize(*decodeAny(bytes), size.width, size.height).frames.at(0);
}

// The written JPEG decoded again; always three components, so a gray picture keeps one of them.
Frame decodedOutput(const Converted& converted, PixelFormat format = PixelFormat::Rgb8) {
  Frame frame = codecs::decodeJpeg(converted.encoded)->frames.at(0);
  if (format != PixelFormat::Gray8) return frame;
  Frame gray = Frame::allocate(frame.width, frame.height, PixelFormat::Gray8);
  for (std::size_t i = 0; i < gray.pixels.size(); ++i) gray.pixels[i] = frame.pixels[i * 3];
  return gray;
}

TEST(Convert, JpegTakesTheStreamingPathAndMatchesTheGeneralOne) {
  REQUIRE_TESTDATA();
  struct Case {
    const char* file;
    Size target;
  };
  const Case cases[] = {
      {"jpeg/junk_jpeg_header.jpg", {300, 225}},  // too little reduction to shrink on load
      {"jpeg/junk_jpeg_header.jpg", {160, 120}},  // shrunk on load to 1/2 first
      {"jpeg/junk_jpeg_header.jpg", {80, 60}},    // to 1/4
      {"jpeg/junk_jpeg_header.jpg", {40, 30}},    // to 1/8
      {"jpeg/flower.jpg", {300, 225}},            // no shrink: less than twice the target
      {"jpeg/hopper_gray.jpg", {50, 70}},
      {"jpeg/pil_sample_cmyk.jpg", {64, 64}},
      {"jpeg/hopper.jpg", {300, 200}},            // enlarged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<std::uint8_t> bytes = readBytes(testdataRoot() / c.file);
    int calls = 0;
    const auto converted = convert(bytes, [&](Size) { ++calls; return c.target; }, kNearlyLossless);
    ASSERT_TRUE(converted);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(converted->target, c.target);
    const Frame reference = resizedReference(bytes, c.target);
    const Frame output = decodedOutput(*converted, reference.format);
    ASSERT_EQ(output.width, c.target.width);
    ASSERT_EQ(output.height, c.target.height);
    EXPECT_GT(testing::psnr(output, reference), 35.0);
  }
}

// A JPEG is compressed as the resampler finishes its rows, or from the whole picture when it must
// be turned first; either way the file is the encoding of the resized picture the same pipeline
// writes losslessly as PNG, with the source's metadata less its orientation.
TEST(Convert, JpegOutputIsTheEncodingOfTheWholeResizedPicture) {
  REQUIRE_TESTDATA();
  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
    Size target;
  };
  std::vector<Case> cases;
  const auto sample = [&](const std::string& file, Size target) {
    cases.push_back({file, readBytes(testdataRoot() / file), target});
  };
  sample("jpeg/junk_jpeg_header.jpg", {300, 225});  // no shrink on load
  sample("jpeg/junk_jpeg_header.jpg", {160, 120});  // shrunk to 1/2 first
  sample("jpeg/junk_jpeg_header.jpg", {40, 30});    // to 1/8
  sample("jpeg/junk_jpeg_header.jpg", {300, 768});  // no vertical pass
  sample("jpeg/app13-multiple.jpg", {64, 40});      // progressive
  sample("jpeg/testimgari.jpg", {100, 66});         // arithmetic coding
  sample("jpeg/flower.jpg", {120, 90});             // EXIF
  sample("jpeg/pil_sample_rgb.jpg", {40, 40});      // EXIF and ICC
  sample("jpeg/hopper_gray.jpg", {50, 70});
  sample("jpeg/pil_sample_cmyk.jpg", {64, 64});
  sample("jpeg/hopper.jpg", {300, 200});            // enlarged
  for (int orientation = 1; orientation <= 8; ++orientation)
    sample("exif-orientation/Landscape_" + std::to_string(orientation) + ".jpg", {450, 300});
  for (const PixelFormat format : {PixelFormat::Gray8, PixelFormat::Rgb8}) {
    Image synthetic = fixtures::singleFrameImage(fixtures::patternFrame(1200, 800, format));
    synthetic.icc = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'r', 'o', 'f', 'i', 'l', 'e'};
    cases.push_back({"synthetic", encodeJpeg(synthetic, 95), {200, 133}});
  }
  // Enlarged far, a source row completes many target rows, and the last row all that reach past
  // the bottom; the same height passes rows straight through.
  for (const auto& [source, target] : {std::pair{Size{64, 48}, Size{1920, 1440}}, std::pair{Size{3, 2}, Size{600, 400}},
                                        std::pair{Size{40, 1}, Size{40, 300}}, std::pair{Size{90, 60}, Size{89, 60}}})
    cases.push_back({"enlarged " + std::to_string(source.width) + "x" + std::to_string(source.height),
                     encodeJpeg(fixtures::singleFrameImage(fixtures::patternFrame(source.width, source.height, PixelFormat::Rgb8)), 95),
                     target});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " to " + std::to_string(c.target.width) + "x" + std::to_string(c.target.height));
    const auto choose = [&](Size) { return c.target; };
    const auto jpeg = convert(c.bytes, choose, {OutputFormat::Jpeg, 90});
    const auto png = convert(c.bytes, choose, {OutputFormat::Png, 90});
    ASSERT_TRUE(jpeg && png);
    Image reference = *decodeAny(png->encoded);
    const codecs::JpegReader source(c.bytes);
    reference.exif = source.exif();
    removeExifOrientation(reference.exif);
    reference.icc = source.icc();
    EXPECT_TRUE(jpeg->encoded == encodeJpeg(reference, 90));
  }
}

TEST(Convert, EveryOrientationIsUprightWithoutTheTag) {
  REQUIRE_TESTDATA();
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const std::vector<std::uint8_t> bytes =
        readBytes(testdataRoot() / ("exif-orientation/Landscape_" + std::to_string(orientation) + ".jpg"));
    Size seen;
    const auto converted = convert(bytes, [&](Size source) { seen = source; return Size{450, 300}; }, kNearlyLossless);
    ASSERT_TRUE(converted);
    EXPECT_EQ(seen, (Size{1800, 1200}));
    EXPECT_EQ(converted->source, (Size{1800, 1200}));
    const Frame output = decodedOutput(*converted);
    EXPECT_GT(testing::psnr(output, resizedReference(bytes, {450, 300})), 35.0);
    // The written EXIF, read as stored, has no orientation entry left.
    const std::vector<std::uint8_t> written = codecs::JpegReader(converted->encoded).exif();
    std::vector<std::uint8_t> stripped = written;
    removeExifOrientation(stripped);
    EXPECT_EQ(stripped, written);
  }
}

// Smooth waves with some detail, as a photo gives a lossy encoder (unlike the noise of
// patternFrame); the alpha, if any, fades from left to right.
Frame wavesFrame(int width, int height, PixelFormat format) {
  Frame frame = Frame::allocate(width, height, format);
  const int channels = static_cast<int>(bytesPerPixel(format));
  for (int y = 0; y < height; ++y) {
    std::uint8_t* out = frame.row(y);
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c, ++out)
        *out = c == 3 ? static_cast<std::uint8_t>(x * 255 / width)
                      : static_cast<std::uint8_t>(128 + 90 * std::sin((x + 40 * c) / (23.0 + 7 * c)) *
                                                            std::cos(y / (31.0 - 5 * c)));
  }
  return frame;
}

// A lossy WebP of an Rgb8 or Rgba8 frame, with an EXIF chunk when one is given.
std::vector<std::uint8_t> lossyWebp(const Frame& frame, const std::vector<std::uint8_t>& exif = {}) {
  std::uint8_t* encoded = nullptr;
  const int stride = static_cast<int>(frame.stride());
  const std::size_t size =
      frame.format == PixelFormat::Rgba8
          ? WebPEncodeRGBA(frame.pixels.data(), frame.width, frame.height, stride, 90, &encoded)
          : WebPEncodeRGB(frame.pixels.data(), frame.width, frame.height, stride, 90, &encoded);
  std::vector<std::uint8_t> bytes(encoded, encoded + size);
  WebPFree(encoded);
  if (exif.empty()) return bytes;
  WebPMux* mux = WebPMuxNew();
  const WebPData image{bytes.data(), bytes.size()};
  const WebPData chunk{exif.data(), exif.size()};
  WebPMuxSetImage(mux, &image, 1);
  WebPMuxSetChunk(mux, "EXIF", &chunk, 1);
  WebPData assembled;
  WebPMuxAssemble(mux, &assembled);
  bytes.assign(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return bytes;
}

// A large still WebP is decoded straight to a smaller size when the target is far smaller; it
// stays close to a cubic resize of the full decode, comes out upright and keeps its alpha.
TEST(Convert, LargeStillWebpIsScaledWhileDecoding) {
  // Little-endian TIFF with one entry: orientation (0x0112), SHORT, 6.
  const std::vector<std::uint8_t> turnedExif = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0,
                                                1,   0,   0,  0, 6, 0, 0, 0, 0, 0, 0,    0};
  struct Case {
    const char* name;
    const std::vector<std::uint8_t>& bytes;
    Size target;
  };
  // Just above the size that is worth scaling.
  const std::vector<std::uint8_t> plain = lossyWebp(wavesFrame(1800, 1200, PixelFormat::Rgb8));
  const std::vector<std::uint8_t> alpha = lossyWebp(wavesFrame(1800, 1200, PixelFormat::Rgba8));
  const std::vector<std::uint8_t> turned = lossyWebp(wavesFrame(1200, 1800, PixelFormat::Rgb8), turnedExif);
  const Case cases[] = {
      {"halved first", plain, {300, 200}},
      {"to 1/8 first", plain, {75, 50}},
      {"alpha", alpha, {300, 200}},
      {"turned", turned, {300, 200}},
      {"enlarged", plain, {1900, 1267}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Size> seen;
    const auto converted =
        convert(c.bytes, [&](Size source) { seen.push_back(source); return c.target; }, {OutputFormat::Png, 90});
    ASSERT_TRUE(converted);
    EXPECT_EQ(seen, (std::vector<Size>{{1800, 1200}}));
    const Frame output = decodeAny(converted->encoded)->frames.at(0);
    const Frame reference = resizedReference(c.bytes, c.target);
    ASSERT_EQ(output.format, reference.format);
    ASSERT_EQ(output.width, c.target.width);
    ASSERT_EQ(output.height, c.target.height);
    // As shown: the decoder's scaler does not weigh colour by alpha, which only tells where
    // nearly transparent pixels take their colour from.
    EXPECT_GT(testing::psnr(toEightBit(output, PixelFormat::Rgb8), toEightBit(reference, PixelFormat::Rgb8)), 45.0);
  }
}

// Small stills decode whole, animations take the general path: both as before.
TEST(Convert, SmallAndAnimatedWebpAreDecodedWhole) {
  REQUIRE_TESTDATA();
  const std::vector<std::uint8_t> small = readBytes(testdataRoot() / "webp/flower2.webp");
  const auto thumbnail = convert(small, [](Size) { return Size{40, 30}; }, {OutputFormat::Png, 90});
  ASSERT_TRUE(thumbnail);
  EXPECT_TRUE(thumbnail->encoded == encodePng(resize(*decodeAny(small), 40, 30)));

  const std::vector<std::uint8_t> animated = readBytes(testdataRoot() / "webp/AnimatedTest.webp");
  const auto halved = convert(animated, [](Size) { return Size{200, 200}; }, {OutputFormat::WebP, 90});
  ASSERT_TRUE(halved);
  EXPECT_EQ(decodeAny(halved->encoded)->frames.size(), decodeAny(animated)->frames.size());
}

TEST(Convert, TheSameSizeDecodesNoPixelsAndWritesNothing) {
  REQUIRE_TESTDATA();
  const std::vector<std::uint8_t> bytes = readBytes(testdataRoot() / "exif-orientation/Portrait_6.jpg");
  const auto converted = convert(bytes, [](Size source) { return source; }, kNearlyLossless);
  ASSERT_TRUE(converted);
  EXPECT_EQ(converted->source, (Size{1200, 1800}));
  EXPECT_EQ(converted->target, converted->source);
  EXPECT_TRUE(converted->encoded.empty());
}

// A change of format alone: the picture is written at its size, upright, with every frame.
TEST(Convert, TheSameSizeIsEncodedWhenAsked) {
  REQUIRE_TESTDATA();
  const auto keep = [](Size source) { return source; };
  const std::vector<std::uint8_t> turned = readBytes(testdataRoot() / "exif-orientation/Portrait_6.jpg");
  const auto upright = convert(turned, keep, {OutputFormat::Png, 90}, SameSize::encode);
  ASSERT_TRUE(upright);
  EXPECT_EQ(probeSize(upright->encoded), (Size{1200, 1800}));
  EXPECT_EQ(decodeAny(upright->encoded)->frames.at(0).width, 1200);

  Image animation;
  for (int seed = 0; seed < 3; ++seed) animation.frames.push_back(fixtures::patternFrame(12, 8, PixelFormat::Rgba8, seed));
  const auto converted = convert(encodePng(animation), keep, {OutputFormat::WebP, 90}, SameSize::encode);
  ASSERT_TRUE(converted);
  const auto written = decodeAny(converted->encoded);
  ASSERT_TRUE(written);
  EXPECT_EQ(written->frames.size(), 3u);
  EXPECT_EQ(written->width(), 12);
}

// The caller frees the bytes when told they are read; here they are overwritten instead, so a read
// after the call would change the output or fail.
TEST(Convert, BytesAreNotReadAfterTheyAreSaidToBeRead) {
  const Image picture = fixtures::singleFrameImage(fixtures::patternFrame(300, 200, PixelFormat::Rgb8));
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    Size target;
    int calls;  // how often the bytes are said to be read
  };
  const Case cases[] = {
      {"PNG, streamed", encodePng(picture), {120, 80}, 1},
      {"BMP, decoded whole", encodeBmp(picture), {120, 80}, 1},
      {"JPEG, streamed", encodeJpeg(picture, 90), {120, 80}, 1},
      {"PNG at its size", encodePng(picture), {300, 200}, 1},
  };
  const EncodeOptions png{OutputFormat::Png, 90};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const auto chooseTarget = [&](Size) { return test.target; };
    const std::optional<Converted> expected = convert(test.bytes, chooseTarget, png, SameSize::encode);
    std::vector<std::uint8_t> bytes = test.bytes;
    int calls = 0;
    const std::optional<Converted> converted = convert(bytes, chooseTarget, png, SameSize::encode, [&] {
      ++calls;
      std::fill(bytes.begin(), bytes.end(), 0xA5);
    });
    ASSERT_TRUE(expected && converted);
    EXPECT_EQ(calls, test.calls);
    EXPECT_EQ(converted->encoded, expected->encoded);
  }
}

struct DiskFailure : std::exception {};

// A file's bytes served as a file serves them; counts the times it is read whole, and fails a read
// past `failAt`, as a disk might.
class FileLikeSource final : public ByteSource {
 public:
  explicit FileLikeSource(std::vector<std::uint8_t> bytes, std::size_t failAt = SIZE_MAX)
      : bytes_(std::move(bytes)), failAt_(failAt) {}

  std::size_t read(std::uint8_t* into, std::size_t count) override {
    if (at_ + count > failAt_) throw DiskFailure();
    const std::size_t served = std::min(count, bytes_.size() - at_);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), served, into);
    at_ += served;
    return served;
  }

  std::vector<std::uint8_t> wholeFile() override {
    ++wholeReads;
    return bytes_;
  }

  int wholeReads = 0;

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t at_ = 0;
  std::size_t failAt_;
};

// A JPEG, or a PNG whose rows stream, is decoded as it is read, in pieces smaller than most of these
// files; every other file is read whole.
TEST(Convert, AFileReadAsItDecodesGivesWhatItsBytesGive) {
  REQUIRE_TESTDATA();
  const auto keep = [](Size source) { return source; };
  const auto half = [](Size source) { return Size{std::max(1, source.width / 2), std::max(1, source.height / 2)}; };
  Image photo = fixtures::singleFrameImage(fixtures::patternFrame(600, 400, PixelFormat::Rgb8));
  photo.exif = std::vector<std::uint8_t>(100000, 0);  // pixel data far beyond the start read first
  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
    Size (*choose)(Size);
    SameSize sameSize;
    int wholeReads;
  };
  const auto sample = [](const char* file) { return readBytes(testdataRoot() / file); };
  const Case cases[] = {
      {"shrunk on load", sample("jpeg/junk_jpeg_header.jpg"), [](Size) { return Size{80, 60}; }, SameSize::skip, 0},
      {"markers skipped while read", sample("jpeg/app13-multiple.jpg"), half, SameSize::skip, 0},
      {"a second picture after the end", sample("jpeg/sugarshack.mpo"), half, SameSize::skip, 0},
      {"turned once complete", sample("exif-orientation/Portrait_6.jpg"), half, SameSize::skip, 0},
      {"decoded whole and turned", sample("exif-orientation/Portrait_6.jpg"), keep, SameSize::encode, 0},
      {"JPEG data checked only", sample("exif-orientation/Landscape_3.jpg"), keep, SameSize::skip, 0},
      {"PNG rows streamed", sample("png/basn2c16.png"), half, SameSize::skip, 0},
      {"PNG streamed, kept at its size", sample("png/basn2c16.png"), keep, SameSize::encode, 0},
      {"PNG with its pixel data beyond the start", encodePng(photo), half, SameSize::skip, 1},
      {"interlaced PNG", sample("png/basi2c08.png"), half, SameSize::skip, 1},
      {"animated PNG", sample("apng/delay.png"), half, SameSize::skip, 1},
      {"BMP", encodeBmp(photo), half, SameSize::skip, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::optional<Converted> expected = convert(test.bytes, test.choose, {OutputFormat::Png, 90}, test.sameSize);
    FileLikeSource source(test.bytes);
    const std::optional<Converted> converted = convert(source, test.choose, {OutputFormat::Png, 90}, test.sameSize);
    ASSERT_TRUE(expected && converted);
    EXPECT_EQ(converted->source, expected->source);
    EXPECT_EQ(converted->encoded, expected->encoded);
    EXPECT_EQ(source.wholeReads, test.wholeReads);
  }

  const Image noise = fixtures::singleFrameImage(wavesFrame(1200, 800, PixelFormat::Rgb8));
  for (const auto& [name, whole] : {std::pair{"JPEG", sample("exif-orientation/Landscape_3.jpg")},
                                    std::pair{"PNG", encodePng(noise)}}) {
    SCOPED_TRACE(name);
    ASSERT_GT(whole.size(), 200000u);
    FileLikeSource cut({whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)});
    EXPECT_THROW(convert(cut, half, kNearlyLossless), DecodeError);
    FileLikeSource failing(whole, 100000);
    EXPECT_THROW(convert(failing, half, kNearlyLossless), DiskFailure);
  }
}

// A file read as it decodes is never held; a file read whole is held all of it.
TEST(Convert, TheMemoryEstimateCountsTheFileOnlyWhenItIsReadWhole) {
  const Image picture = fixtures::singleFrameImage(fixtures::patternFrame(300, 200, PixelFormat::Rgb8));
  Image described = picture;
  described.exif = std::vector<std::uint8_t>(100000, 0);
  const auto thumbnail = [](Size) { return Size{60, 40}; };
  const EncodeOptions jpeg{OutputFormat::Jpeg, 90};
  for (const auto& [name, bytes, fileCounts] :
       {std::tuple{"JPEG", encodeJpeg(picture, 90), false}, std::tuple{"PNG", encodePng(picture), false},
        std::tuple{"PNG with its pixel data beyond the start", encodePng(described), true},
        std::tuple{"BMP", encodeBmp(picture), true}}) {
    SCOPED_TRACE(name);
    const std::optional<std::uint64_t> small = workingBytes(bytes, bytes.size(), thumbnail, jpeg);
    const std::optional<std::uint64_t> large = workingBytes(bytes, std::uint64_t{1} << 30, thumbnail, jpeg);
    ASSERT_TRUE(small && large);
    EXPECT_EQ(*large - *small, fileCounts ? (std::uint64_t{1} << 30) - bytes.size() : 0);
  }
}

TEST(Convert, BadInputIsNothingOrAnErrorBeforeAnyTargetIsChosen) {
  REQUIRE_TESTDATA();
  int calls = 0;
  const auto choose = [&](Size source) { ++calls; return source; };
  const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
  EXPECT_FALSE(convert(text, choose, kNearlyLossless));
  EXPECT_THROW(convert(readBytes(testdataRoot() / "jpeg/monkey12.jpg"), choose, kNearlyLossless), DecodeError);
  EXPECT_EQ(calls, 0);

  const std::vector<std::uint8_t> whole = readBytes(testdataRoot() / "jpeg/flower.jpg");
  const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
  EXPECT_THROW(convert(cut, [](Size) { return Size{100, 75}; }, kNearlyLossless), DecodeError);
  EXPECT_THROW(convert(whole, [](Size) { return Size{0, 75}; }, kNearlyLossless), std::invalid_argument);
  const std::vector<std::uint8_t> webp = lossyWebp(wavesFrame(1800, 1200, PixelFormat::Rgb8));
  const std::vector<std::uint8_t> cutWebp(webp.begin(), webp.begin() + static_cast<std::ptrdiff_t>(webp.size() / 2));
  EXPECT_THROW(convert(cutWebp, [](Size) { return Size{100, 67}; }, kNearlyLossless), DecodeError);
  // Beyond what a JPEG can hold, found by the compressor once rows come and its output has grown.
  EXPECT_THROW(convert(whole, [](Size) { return Size{70000, 2}; }, kNearlyLossless), EncodeError);
}

}  // namespace
}  // namespace imaging
