/*
 * Checks that convert() turns a PNG into the same bytes, or the same failure, as decoding it
 * whole, resizing and encoding, whether its rows are streamed or not. wholeDecode() makes the
 * reference and converted() the result under test, both wrapped by outcomeOf(), while streams()
 * tells which path a file opens on. A table pins that path for each kind of PNG, a sweep over the
 * sample folders compares results alone, and a last test fixes when the target is chosen if rows
 * turn out damaged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion_outcome.h"
#include "pipeline/source.h"
#include "image_fixtures.h"
#include "imaging/convert.h"
#include "imaging/encode.h"
#include "imaging/resample.h"
#include "testing/testdata.h"

namespace imaging {
namespace {

using testing_support::readBytes;
using testing_support::testdataRoot;

const EncodeOptions kPng{OutputFormat::Png, 90};

// What the general path makes: the whole picture decoded, then resized and encoded.
Outcome wholeDecode(const std::vector<std::uint8_t>& bytes, Size target, SameSize sameSize = SameSize::skip) {
  return outcomeOf([&] {
    const std::optional<Image> decoded = decodeAny(bytes);
    if (!decoded) throw std::runtime_error("no decoder takes it");
    const Image& image = *decoded;
    if (Size{image.width(), image.height()} != target) return encode(resize(image, target.width, target.height), kPng);
    // The empty vector mirrors convert(), which encodes nothing when the size stays the same and
    // SameSize::skip is given.
    return sameSize == SameSize::encode ? encode(image, kPng) : std::vector<std::uint8_t>{};
  });
}

Outcome converted(const std::vector<std::uint8_t>& bytes, Size target, SameSize sameSize = SameSize::skip) {
  return outcomeOf([&] {
    const std::optional<Converted> result = convert(bytes, [&](Size) { return target; }, kPng, sameSize);
    if (!result) throw std::runtime_error("no decoder takes it");
    return result->encoded;
  });
}

// Whether the file opens as a source that resamples its rows as they are read; no row is read here.
bool streams(const std::vector<std::uint8_t>& bytes) {
  SourceInput input(bytes, kPng.format, {});
  const std::unique_ptr<Source> source = openSource(input);
  // The order of the checks guards against a null source, which counts as not streaming.
  return source && source->size() && source->streams();
}

// A photo-sized picture of our own, so a large file takes the streamed path too.
std::vector<std::uint8_t> largePng(const std::vector<std::uint8_t>& exif = {}) {
  Image image = fixtures::singleFrameImage(fixtures::patternFrame(3000, 2000, PixelFormat::Rgb8));
  image.exif = exif;
  return encodePng(image);
}

// EXIF with only an orientation entry.
std::vector<std::uint8_t> exifWithOrientation(std::uint8_t orientation) {
  // Big-endian TIFF: the IFD at offset 8 holds one entry, tag 0x0112 of type SHORT and count 1.
  // The value fills the first two of its four value bytes, high byte first, so the orientation
  // goes into the second. The last four zeros say that no further IFD follows.
  return {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, orientation, 0, 0, 0, 0, 0, 0};
}

TEST(ConvertPng, StreamedRowsGiveTheBytesOfTheWholeDecode) {
  REQUIRE_TESTDATA();
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    Size target;
    // The path streams() must report; the output has to match the reference on either path.
    bool streamed;
  };
  const auto sample = [](const char* file) { return readBytes(testdataRoot() / file); };
  const std::vector<std::uint8_t> hopper = sample("png/hopper.png");
  // Rows can be resampled as they arrive only if they come in final order, top to bottom. A
  // quarter turn makes columns of them, so orientation 6 shows the 3000x2000 picture as 2000x3000
  // and its target is 667x1000. Interlaced rows arrive in several passes. An acTL chunk makes a
  // PNG animated only when it stands before IDAT, so the last file streams as a still.
  const Case cases[] = {
      {"RGB photo, shrunk", hopper, {50, 50}, true},
      {"RGB photo, enlarged", hopper, {300, 170}, true},
      {"RGB photo, one row", hopper, {128, 1}, true},
      {"gray 1 bit", sample("png/basn0g01.png"), {20, 20}, true},
      {"gray 4 bit with tRNS", sample("png/tbbn0g04.png"), {20, 20}, true},
      {"gray 16 bit", sample("png/basn0g16.png"), {20, 20}, true},
      {"gray and alpha", sample("png/basn4a08.png"), {20, 20}, true},
      {"RGB 16 bit", sample("png/basn2c16.png"), {20, 20}, true},
      {"RGB with tRNS", sample("png/tbrn2c08.png"), {20, 20}, true},
      {"RGBA 8 bit", sample("png/basn6a08.png"), {20, 20}, true},
      {"RGBA 16 bit", sample("png/basn6a16.png"), {20, 20}, true},
      {"ICC profile", sample("png/icc_profile.png"), {40, 30}, true},
      {"large, ours", largePng(), {1000, 667}, true},
      {"large, EXIF orientation 1", largePng(exifWithOrientation(1)), {1000, 667}, true},
      {"large, EXIF turned a quarter", largePng(exifWithOrientation(6)), {667, 1000}, false},
      {"palette", sample("png/basn3p08.png"), {20, 20}, false},
      {"interlaced", sample("png/basi2c08.png"), {20, 20}, false},
      {"animated", sample("apng/dispose_op_none.png"), {50, 50}, false},
      {"acTL after IDAT: a still picture", sample("apng/chunk_actl_after_idat.png"), {50, 50}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A file that silently moved to the other path would still give matching bytes; only this line
    // would notice.
    EXPECT_EQ(streams(c.bytes), c.streamed);
    const Outcome reference = wholeDecode(c.bytes, c.target);
    // Every file in the table must decode, or two equal errors would pass for a match.
    EXPECT_EQ(reference.error, "");
    EXPECT_TRUE(converted(c.bytes, c.target) == reference);
  }
}

// Every PNG sample, damaged ones included, shrunk, enlarged and kept at its size.
TEST(ConvertPng, EverySampleGivesTheBytesOrTheErrorOfTheWholeDecode) {
  REQUIRE_TESTDATA();
  std::vector<std::filesystem::path> files;
  for (const char* folder : {"png", "apng", "corrupt"})
    for (const auto& entry : std::filesystem::directory_iterator(testdataRoot() / folder))
      if (entry.path().extension() == ".png") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 60u);
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    const std::vector<std::uint8_t> bytes = readBytes(file);
    const std::optional<Size> size = probeSize(bytes);
    // With no readable size, 64x64 only serves to derive targets that both sides share.
    const Size stored = size.value_or(Size{64, 64});
    // For a 128x128 picture these are 42x64 and 257x131, so each axis is scaled by its own factor.
    // Errors are not ruled out here, since damaged files are expected to fail alike on both sides.
    for (const Size target : {Size{std::max(1, stored.width / 3), std::max(1, stored.height / 2)},
                              Size{stored.width * 2 + 1, stored.height + 3}})
      EXPECT_TRUE(converted(bytes, target) == wholeDecode(bytes, target));
    if (!size) continue;
    for (const SameSize sameSize : {SameSize::skip, SameSize::encode})
      EXPECT_TRUE(converted(bytes, stored, sameSize) == wholeDecode(bytes, stored, sameSize));
  }
}

TEST(ConvertPng, DamagedRowsFailAfterTheHeaderChoseTheTarget) {
  REQUIRE_TESTDATA();
  const std::vector<std::uint8_t> whole = readBytes(testdataRoot() / "png/hopper.png");
  const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
  // Half the file still carries a usable header, so it opens as a streaming source and the damage
  // shows only once rows are read.
  ASSERT_TRUE(streams(cut));
  // The second target is the picture's own size. Nothing would be written for it under the default
  // SameSize::skip, yet the cut must still be reported.
  for (const Size target : {Size{64, 64}, Size{128, 128}}) {
    int calls = 0;
    const auto choose = [&](Size source) {
      ++calls;
      EXPECT_EQ(source, (Size{128, 128}));
      return target;
    };
    EXPECT_THROW(convert(cut, choose, kPng), DecodeError);
    // The chooser runs once, with the size from the header, and a later failure in the rows must
    // not make convert() start over and ask again.
    EXPECT_EQ(calls, 1);
  }
  // The file is intact here, so the zero width is the only reason to fail, and it is reported as a
  // bad argument instead of a DecodeError.
  EXPECT_THROW(convert(whole, [](Size) { return Size{0, 75}; }, kPng), std::invalid_argument);
}

}  // namespace
}  // namespace imaging
