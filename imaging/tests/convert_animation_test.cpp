#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "codecs/frame_source.h"
#include "pipeline/build.h"
#include "pipeline/source.h"
#include "decoder_checks.h"
#include "image_fixtures.h"
#include "imaging/codec.h"
#include "imaging/convert.h"
#include "imaging/resample.h"
#include "testing/testdata.h"

namespace imaging {
namespace {

using testing_support::readBytes;
using testing_support::testdataRoot;

// What one conversion gave: a file (empty when nothing was to be written), nothing, or a failure.
struct Outcome {
  std::string kind;
  Size source;
  Size target;
  std::vector<std::uint8_t> encoded;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

template <typename Convert>
Outcome outcomeOf(Convert convertIt) {
  try {
    return convertIt();
  } catch (const DecodeError&) {
    return {"DecodeError", {}, {}, {}};
  } catch (const EncodeError&) {
    return {"EncodeError", {}, {}, {}};
  }
}

// The whole decode, the whole resize and the whole encode, as convert() worked before animations
// went a frame at a time.
Outcome wholeDecode(const std::vector<std::uint8_t>& bytes, const std::function<Size(Size)>& choose,
                    const EncodeOptions& options, SameSize sameSize) {
  return outcomeOf([&]() -> Outcome {
    const std::optional<Image> image = decodeAny(bytes);
    if (!image) return {"nothing", {}, {}, {}};
    Outcome outcome{"file", {image->width(), image->height()}, {}, {}};
    outcome.target = choose(outcome.source);
    if (outcome.target != outcome.source)
      outcome.encoded = encode(resize(*image, outcome.target.width, outcome.target.height), options);
    else if (sameSize == SameSize::encode)
      outcome.encoded = encode(*image, options);
    return outcome;
  });
}

Outcome converted(const std::vector<std::uint8_t>& bytes, const std::function<Size(Size)>& choose,
                  const EncodeOptions& options, SameSize sameSize) {
  return outcomeOf([&]() -> Outcome {
    std::optional<Converted> result = convert(bytes, choose, options, sameSize);
    if (!result) return {"nothing", {}, {}, {}};
    return {"file", result->source, result->target, std::move(result->encoded)};
  });
}

Size half(Size source) { return {std::max(1, source.width / 2), std::max(1, source.height / 2)}; }
Size uneven(Size source) { return {std::max(1, source.width * 3 / 7), std::max(1, source.height * 5 / 9)}; }
Size same(Size source) { return source; }

enum class Input { whole, damaged };

void expectSameOutcome(const std::vector<std::uint8_t>& bytes, const std::string& what,
                       const std::function<Size(Size)>& choose, const EncodeOptions& options, SameSize sameSize,
                       Input input = Input::damaged) {
  const Outcome expected = wholeDecode(bytes, choose, options, sameSize);
  if (input == Input::whole) {
    EXPECT_EQ(expected.kind, "file") << what;
  }
  const Outcome actual = converted(bytes, choose, options, sameSize);
  EXPECT_EQ(actual.kind, expected.kind) << what;
  EXPECT_EQ(actual.source, expected.source) << what;
  EXPECT_EQ(actual.target, expected.target) << what;
  EXPECT_TRUE(actual.encoded == expected.encoded)
      << what << ": " << actual.encoded.size() << " bytes instead of " << expected.encoded.size();
}

std::vector<std::filesystem::path> samplesIn(const char* folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(testdataRoot() / folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ConvertAnimation, EverySampleGivesTheFileOfTheWholeDecode) {
  REQUIRE_TESTDATA();
  struct Case {
    const char* name;
    OutputFormat format;
    std::function<Size(Size)> choose;
    SameSize sameSize;
  };
  const Case cases[] = {
      {"halved to PNG", OutputFormat::Png, half, SameSize::skip},
      {"halved to WebP", OutputFormat::WebP, half, SameSize::skip},
      {"halved to JPEG", OutputFormat::Jpeg, half, SameSize::skip},
      {"shrunk unevenly to PNG", OutputFormat::Png, uneven, SameSize::skip},
      {"kept at its size as PNG", OutputFormat::Png, same, SameSize::encode},
      {"kept at its size, not written", OutputFormat::Png, same, SameSize::skip},
  };
  for (const char* folder : {"gif", "apng", "webp"})
    for (const auto& path : samplesIn(folder)) {
      const std::vector<std::uint8_t> bytes = readBytes(path);
      for (const Case& c : cases)
        expectSameOutcome(bytes, path.filename().string() + " " + c.name, c.choose, {c.format, 90}, c.sameSize,
                          Input::whole);
    }
}

// Cut short or overwritten, an animation fails, or keeps exactly the frames the whole decode keeps.
TEST(ConvertAnimation, DamageEndsAsTheWholeDecodeEnds) {
  REQUIRE_TESTDATA();
  for (const char* name : {"gif/chi.gif", "gif/dispose_prev.gif", "apng/dispose_op_previous.png", "apng/delay.png",
                           "webp/AnimatedTest.webp", "webp/random_lossy.webp"}) {
    const std::vector<std::uint8_t> whole = readBytes(testdataRoot() / name);
    for (int tenth = 1; tenth < 10; ++tenth) {
      const std::size_t at = whole.size() * static_cast<std::size_t>(tenth) / 10;
      const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(at));
      expectSameOutcome(cut, std::string(name) + " cut at " + std::to_string(at), half, {OutputFormat::Png, 90},
                        SameSize::skip);
      std::vector<std::uint8_t> overwritten = whole;
      std::fill_n(overwritten.begin() + static_cast<std::ptrdiff_t>(at), std::min<std::size_t>(16, whole.size() - at),
                  std::uint8_t{0xA5});
      expectSameOutcome(overwritten, std::string(name) + " overwritten at " + std::to_string(at), half,
                        {OutputFormat::Png, 90}, SameSize::skip);
    }
  }
}

int appendToVector(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// A red screen, then one green pixel after another along the top row, each a frame of its own.
// The looping extension, when asked for, follows the first image, where few writers put it.
std::vector<std::uint8_t> movingPixelGif(int width, int height, int frames, std::optional<int> repeats) {
  std::vector<std::uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, appendToVector, &error);
  const GifColorType colours[2] = {{255, 0, 0}, {0, 255, 0}};
  ColorMapObject* palette = GifMakeMapObject(2, colours);
  EGifSetGifVersion(gif, true);
  EXPECT_EQ(EGifPutScreenDesc(gif, width, height, 1, 0, palette), GIF_OK);
  std::vector<GifPixelType> row(static_cast<std::size_t>(width), 0);
  for (int frame = 0; frame < frames; ++frame) {
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 5, NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension), GIF_OK);
    if (frame == 0) {
      EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr), GIF_OK);
      for (int y = 0; y < height; ++y) EXPECT_EQ(EGifPutLine(gif, row.data(), width), GIF_OK);
    } else {
      GifPixelType green = 1;
      EXPECT_EQ(EGifPutImageDesc(gif, frame % width, 0, 1, 1, false, nullptr), GIF_OK);
      EXPECT_EQ(EGifPutLine(gif, &green, 1), GIF_OK);
    }
    if (frame == 0 && repeats) {
      const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
      const GifByteType loop[] = {1, static_cast<GifByteType>(*repeats), static_cast<GifByteType>(*repeats >> 8)};
      EXPECT_EQ(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), GIF_OK);
      EXPECT_EQ(EGifPutExtensionBlock(gif, sizeof application, application), GIF_OK);
      EXPECT_EQ(EGifPutExtensionBlock(gif, sizeof loop, loop), GIF_OK);
      EXPECT_EQ(EGifPutExtensionTrailer(gif), GIF_OK);
    }
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(palette);
  return out;
}

TEST(ConvertAnimation, ALoopCountStatedAfterTheFirstFrameIsKept) {
  const std::vector<std::uint8_t> bytes = movingPixelGif(8, 6, 4, 2);
  for (const OutputFormat format : {OutputFormat::Png, OutputFormat::WebP}) {
    expectSameOutcome(bytes, "loop count", half, {format, 90}, SameSize::skip, Input::whole);
    const std::optional<Converted> result = convert(bytes, half, {format, 90});
    ASSERT_TRUE(result);
    const std::optional<Image> written = decodeAny(result->encoded);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->loopCount, 3);  // two repeats after the first play
  }
}

// A GIF's largest count, 65535 repeats, is 65536 plays: more than WebP can store, which once
// failed the file. It now plays as often as WebP allows.
TEST(ConvertAnimation, ALoopCountBeyondWebpIsItsLargest) {
  const std::vector<std::uint8_t> bytes = movingPixelGif(8, 6, 3, 0xffff);
  struct Case {
    OutputFormat format;
    int plays;
  };
  for (const Case c : {Case{OutputFormat::Png, 0x10000}, Case{OutputFormat::WebP, 0xffff}}) {
    const std::optional<Converted> result = convert(bytes, half, {c.format, 90});
    ASSERT_TRUE(result);
    const std::optional<Image> written = decodeAny(result->encoded);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->loopCount, c.plays);
  }
}

// Beyond what the whole decode may hold, yet a frame at a time it is small: the frames that
// convert() takes come one by one, every one of them.
TEST(ConvertAnimation, AnAnimationLargerThanTheDecodedBudgetGivesEveryFrame) {
  constexpr int kFrames = 260;  // 260 frames of 1920 x 1080 RGBA are over 2 GiB
  const std::vector<std::uint8_t> bytes = movingPixelGif(1920, 1080, kFrames, 0);
  EXPECT_THROW(decodeAny(bytes), DecodeError);
  const std::unique_ptr<codecs::FrameSource> frames = codecs::gifFrames(bytes, codecs::FrameBudget::oneFrame);
  ASSERT_TRUE(frames);
  int count = 0;
  for (std::optional<Frame> frame = frames->next(); frame; frame = frames->next()) {
    ASSERT_EQ(frame->width, 1920);
    const Rgba expected = count == 0 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255};
    EXPECT_EQ(decoder_checks::rgbaAt(*frame, count % 1920, 0), expected) << "frame " << count;
    ++count;
  }
  EXPECT_EQ(count, kFrames);
}

// A GIF whose images each cover a screen of width x height and hold nothing but a clear code and
// an end code: tiny as a file, any size as its headers declare it, and damaged for a decoder.
std::vector<std::uint8_t> declaredGif(int width, int height, int frames) {
  std::vector<std::uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a'};
  const auto putSize = [&] {
    for (const int side : {width, height})
      bytes.insert(bytes.end(), {std::uint8_t(side & 0xff), std::uint8_t(side >> 8)});
  };
  putSize();
  bytes.insert(bytes.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});  // a global table of two colours
  for (int frame = 0; frame < frames; ++frame) {
    bytes.insert(bytes.end(), {0x2C, 0, 0, 0, 0});
    putSize();
    // No local table; 2-bit codes: clear (4) and end (5) packed into one byte.
    bytes.insert(bytes.end(), {0, 2, 1, 4 | 5 << 3, 0});
  }
  bytes.push_back(0x3B);
  return bytes;
}

using fixtures::HeldBytes;

constexpr std::uint64_t kBillion = 1'000'000'000;

// The message of a TooLarge, or what else happened.
template <typename Run>
std::string refusalOf(Run run) {
  try {
    run();
    return "passed";
  } catch (const TooLarge& error) {
    return error.what();
  } catch (const DecodeError&) {
    return "damaged";
  }
}

// 20 images of 8192 x 8192 in a file of a few hundred bytes: refused from its headers before any
// frame is decoded, unless the output takes its first frame alone, which is within the limit (and
// then fails on its data).
TEST(ConvertBounds, FramesOverTheLimitAreRefusedFromTheHeaders) {
  const std::vector<std::uint8_t> bytes = declaredGif(8192, 8192, 20);
  ASSERT_LT(bytes.size(), 1000u);
  const std::string refused =
      "too large: 20 frames of 8192\u00d78192 = 1.34 gigapixels, over the limit of 1000000000 pixels";
  const std::string oneFrameRefused = "too large: 8192\u00d78192 = 67.11 megapixels, over the limit of 60000000 pixels";
  struct Case {
    OutputFormat format;
    std::uint64_t maxPixels;
    std::string convertGives;
    std::string measureGives;
  };
  const Case cases[] = {
      {OutputFormat::Png, kBillion, refused, refused},
      {OutputFormat::WebP, kBillion, refused, refused},
      {OutputFormat::Jpeg, kBillion, "damaged", "passed"},
      {OutputFormat::Avif, 60'000'000, oneFrameRefused, oneFrameRefused},
      {OutputFormat::Png, 2 * kBillion, "damaged", "passed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    const Bounds bounds{c.maxPixels};
    EXPECT_EQ(refusalOf([&] { convert(bytes, half, {c.format, 90}, SameSize::skip, {}, bounds); }), c.convertGives);
    HeldBytes source(bytes);
    EXPECT_EQ(refusalOf([&] { EXPECT_EQ(measure(source, c.format, bounds), (Size{8192, 8192})); }), c.measureGives);
  }
}

// Whatever the headers of a real file declare, an animation's or a multi-page file's frames
// included, is what its decode makes.
TEST(ConvertBounds, SamplesDeclareTheFramesTheirDecodeMakes) {
  REQUIRE_TESTDATA();
  for (const char* folder : {"gif", "apng", "webp", "tiff", "png", "jpeg", "exif-orientation", "bmp", "psd", "exr",
                             "pnm", "tga", "ico", "pvr", "heif", "avif"})
    for (const auto& path : samplesIn(folder)) {
      SCOPED_TRACE(path.string());
      const std::vector<std::uint8_t> bytes = readBytes(path);
      std::optional<Image> image;
      try {
        image = decodeAny(bytes);
      } catch (const DecodeError&) {
        continue;
      }
      if (!image) continue;
      EXPECT_EQ(extentOf(bytes), (Extent{{image->width(), image->height()}, image->frames.size()}));
    }
}

// A file cut inside a later frame fails as an animation, saying it was cut, and gives its first
// frame as one picture exactly as the whole file does: the frames after the first are never read.
TEST(ConvertAnimation, AnOutputOfOnePictureDecodesTheFirstFrameOnly) {
  REQUIRE_TESTDATA();
  const std::vector<std::uint8_t> whole = readBytes(testdataRoot() / "gif" / "chi.gif");
  const auto cutAt = static_cast<std::ptrdiff_t>(whole.size() * 6 / 10);
  const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + cutAt);
  try {
    convert(cut, half, {OutputFormat::Png, 90});
    ADD_FAILURE() << "a cut animation was converted";
  } catch (const DecodeError& error) {
    EXPECT_STREQ(error.what(), "invalid GIF: the data ends early");
  }
  for (const OutputFormat format : {OutputFormat::Jpeg, OutputFormat::Bmp}) {
    const std::optional<Converted> fromCut = convert(cut, half, {format, 90});
    ASSERT_TRUE(fromCut);
    EXPECT_TRUE(fromCut->encoded == convert(whole, half, {format, 90})->encoded);
  }
}

// Frames handed out one by one, counted; `afterFrame` is told each count.
class CountedFrames final : public codecs::FrameSource {
 public:
  CountedFrames(int frames, std::function<void(int handed)> afterFrame)
      : frames_(frames), afterFrame_(std::move(afterFrame)) {}
  std::optional<Frame> next() override {
    if (handed_ == frames_) return std::nullopt;
    Frame frame = Frame::allocate(16, 8, PixelFormat::Rgba8);
    frame.pixels[static_cast<std::size_t>(handed_) * 4] = 255;
    afterFrame_(++handed_);
    return frame;
  }
  Image header() const override { return {}; }
  int handed() const { return handed_; }

 private:
  int frames_;
  std::function<void(int)> afterFrame_;
  int handed_ = 0;
};

// A stop request lands before the next frame is decoded; an output of one picture needs only the
// first frame, so a stop after it changes nothing.
TEST(ConvertAnimation, AStopIsSeenBetweenFrames) {
  struct Case {
    const char* name;
    OutputFormat format;
    int stopAfter;  // 0: never
    bool cancelled;
    int handed;
  };
  const Case cases[] = {
      {"PNG, stopped after the first frame", OutputFormat::Png, 1, true, 1},
      {"WebP, stopped after the fourth", OutputFormat::WebP, 4, true, 4},
      {"PNG, not stopped", OutputFormat::Png, 0, false, 10},
      {"JPEG, stopped after the first frame", OutputFormat::Jpeg, 1, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::stop_source stop;
    CountedFrames* frames = nullptr;
    SourceInput input(Bytes{}, c.format, {.stop = stop.get_token()});
    const std::unique_ptr<Source> source =
        sources::animationSource(input, Extent{{16, 8}, 10}, [&]() -> std::unique_ptr<codecs::FrameSource> {
          auto counted = std::make_unique<CountedFrames>(10, [&](int handed) {
            if (handed == c.stopAfter) stop.request_stop();
          });
          frames = counted.get();
          return counted;
        });
    const auto run = [&] {
      return build(*source, input, {[](Size size) { return std::vector{half(size)}; }}, {c.format, 90});
    };
    if (c.cancelled)
      EXPECT_THROW(run(), Cancelled);
    else
      EXPECT_FALSE(run()->outputs.front().encoded.empty());
    EXPECT_EQ(frames->handed(), c.handed);
  }
}

}  // namespace
}  // namespace imaging
