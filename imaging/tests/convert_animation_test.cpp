#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codecs/frame_source.h"
#include "decoder_checks.h"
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
  const std::unique_ptr<codecs::FrameSource> frames = codecs::animationFrames(bytes);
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

}  // namespace
}  // namespace imaging
