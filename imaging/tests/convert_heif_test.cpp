/*
 * Checks that converting a HEIF or AVIF file through convert() gives exactly the bytes, or the
 * failure, of decoding the whole picture, resizing it and encoding it. wholeDecode() builds that
 * reference from the separate steps, converted() sends the same bytes, target and options through
 * convert(), and both run inside outcomeOf() so that the two results can be compared. Equal output
 * does not show which path ran, so taken() asks the opened source about that separately. Inputs
 * are a generated wallpaper, the sample folders and damaged files; tests that read samples start
 * with REQUIRE_TESTDATA(), before any file is touched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion_outcome.h"
#include "pipeline/source.h"
#include "imaging/codec.h"
#include "imaging/convert.h"
#include "imaging/encode.h"
#include "imaging/resample.h"
#include "testing/testdata.h"

namespace imaging {
namespace {

namespace fs = std::filesystem;
using testing_support::readBytes;
using testing_support::testdataRoot;

const EncodeOptions kJpeg{OutputFormat::Jpeg, 90};
const EncodeOptions kPng{OutputFormat::Png, 90};

// What the general path makes: the whole picture decoded, then resized and encoded.
Outcome wholeDecode(const std::vector<std::uint8_t>& bytes, Size target, const EncodeOptions& options,
                    SameSize sameSize = SameSize::skip) {
  return outcomeOf([&] {
    const std::optional<Image> decoded = decodeAny(bytes);
    // converted() throws the same text, so a file that neither side takes does not differ by its
    // message.
    if (!decoded) throw std::runtime_error("no decoder takes it");
    const Image& image = *decoded;
    if (Size{image.width(), image.height()} != target)
      return encode(resize(image, target.width, target.height), options);
    // With SameSize::skip, convert() writes nothing for a picture already at its target, and the
    // empty vector stands for that here.
    return sameSize == SameSize::encode ? encode(image, options) : std::vector<std::uint8_t>{};
  });
}

Outcome converted(const std::vector<std::uint8_t>& bytes, Size target, const EncodeOptions& options,
                  SameSize sameSize = SameSize::skip) {
  return outcomeOf([&] {
    // The chooser ignores the source size it is given, so both helpers work towards the same
    // target.
    const std::optional<Converted> result = convert(bytes, [&](Size) { return target; }, options, sameSize);
    if (!result) throw std::runtime_error("no decoder takes it");
    return result->encoded;
  });
}

// Whether the file opens as a source that resamples libheif's rows as they are made; nothing is
// decoded here.
bool taken(const std::vector<std::uint8_t>& bytes) {
  SourceInput input(bytes, kJpeg.format, {});
  const std::unique_ptr<Source> source = openSource(input);
  // The null check must come first, because openSource() may give no source to ask.
  return source && source->size() && source->streams();
}

std::vector<fs::path> filesIn(const std::string& folder, const std::string& prefix = "") {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(testdataRoot() / folder))
    if (entry.is_regular_file() && entry.path().filename().string().starts_with(prefix)) files.push_back(entry.path());
  // A directory iterator promises no order; sorting keeps the sequence of files, and the indexes
  // traced from it, the same between runs.
  std::sort(files.begin(), files.end());
  return files;
}

// A wallpaper-sized photo of our own: gentle gradients, which the lossy coder keeps, and EXIF
// with an orientation entry beside another one.
std::vector<std::uint8_t> wallpaperHeic() {
  Frame frame = Frame::allocate(2400, 1600, PixelFormat::Rgb8);
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      std::uint8_t* pixel = frame.row(y) + static_cast<std::size_t>(x) * 3;
      // Integer division keeps each channel within a byte: red runs from 30 to 30 + 2399 * 190 /
      // 2400 = 219, green from 50 to 219, and blue falls from 200 to 51.
      pixel[0] = static_cast<std::uint8_t>(30 + x * 190 / frame.width);
      pixel[1] = static_cast<std::uint8_t>(50 + y * 170 / frame.height);
      pixel[2] = static_cast<std::uint8_t>(200 - (x + y) * 150 / (frame.width + frame.height));
    }
  Image image;
  image.frames.push_back(std::move(frame));
  // Big-endian TIFF, one IFD of two entries: orientation 6, resolution unit 2.
  image.exif = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 2,              //
                0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0,       //
                0x01, 0x28, 0, 3, 0, 0, 0, 1, 0, 2, 0, 0,       //
                0, 0, 0, 0};
  return encodeHeic(image, 90);
}

TEST(ConvertHeif, AWallpaperGivesTheBytesOfTheWholeDecode) {
  const std::vector<std::uint8_t> bytes = wallpaperHeic();
  // If the wallpaper were not streamed, the comparisons below could still match while saying
  // nothing about the streamed path, so the test stops here.
  ASSERT_TRUE(taken(bytes));
  for (const EncodeOptions& options : {kJpeg, kPng})
    for (const Size target : {Size{1920, 1280}, Size{400, 267}, Size{3000, 2000}, Size{2400, 1600}}) {
      SCOPED_TRACE(std::to_string(target.width) + "x" + std::to_string(target.height));
      // SameSize::encode matters for a target equal to the decoded size, where skip would leave
      // only empty output to compare.
      const Outcome reference = wholeDecode(bytes, target, options, SameSize::encode);
      // Two identical failures would also compare equal, so the reference must have succeeded.
      EXPECT_EQ(reference.error, "");
      EXPECT_TRUE(converted(bytes, target, options, SameSize::encode) == reference);
    }
}

// Every HEIF and AVIF sample (8-bit, 10- and 12-bit, monochrome, alpha, grids, transformations),
// shrunk, enlarged and kept at its size.
TEST(ConvertHeif, EverySampleGivesTheBytesOfTheWholeDecode) {
  REQUIRE_TESTDATA();
  std::vector<fs::path> files = filesIn("heif");
  const std::vector<fs::path> avif = filesIn("avif");
  files.insert(files.end(), avif.begin(), avif.end());
  // An empty or half-filled folder would let the loop pass without testing much.
  ASSERT_GT(files.size(), 15u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::vector<std::uint8_t> bytes = readBytes(file);
    EXPECT_TRUE(taken(bytes));
    const std::optional<Size> size = probeSize(bytes);
    ASSERT_TRUE(size.has_value());
    struct Target {
      Size size;
      EncodeOptions options;
    };
    // The two sides shrink by different factors, so swapped axes would show: 300x200 becomes
    // 100x100. A side of one or two pixels would divide down to 0, which max() lifts to 1.
    const Size shrunk{std::max(1, size->width / 3), std::max(1, size->height / 2)};
    for (const Target& target : {Target{shrunk, kJpeg}, Target{shrunk, kPng},
                                 Target{{size->width + 7, size->height + 5}, kJpeg}}) {
      const Outcome reference = wholeDecode(bytes, target.size, target.options);
      EXPECT_EQ(reference.error, "");
      EXPECT_TRUE(converted(bytes, target.size, target.options) == reference);
    }
    // At its own size the picture is not resized: skip must give empty output and encode a JPEG of
    // the decoded picture.
    for (const SameSize sameSize : {SameSize::skip, SameSize::encode})
      EXPECT_TRUE(converted(bytes, *size, kJpeg, sameSize) == wholeDecode(bytes, *size, kJpeg, sameSize));
  }
}

TEST(ConvertHeif, DamagedFilesFailAsTheWholeDecodeFails) {
  REQUIRE_TESTDATA();
  std::vector<std::vector<std::uint8_t>> damaged;
  // The libheif_ files come first, then the apple_ ones, then the two cuts made below; the traced
  // index counts in that order.
  for (const char* prefix : {"libheif_", "apple_"})
    for (const fs::path& file : filesIn("corrupt", prefix)) damaged.push_back(readBytes(file));
  ASSERT_GE(damaged.size(), 7u);
  // A photo cut short, in the coded data and in the boxes before it.
  const std::vector<std::uint8_t> whole = readBytes(testdataRoot() / "heif/libheif_example.heic");
  // The sample has to be at least 600 bytes long, or the end iterator would lie past the vector.
  for (const std::size_t length : {whole.size() * 3 / 4, std::size_t{600}})
    damaged.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    const std::vector<std::uint8_t>& bytes = damaged[i];
    // Damage may leave no readable size. Any target serves then, as long as both sides get the
    // same one: 64x48 here, and 32x24 for the halved run.
    const Size stored = probeSize(bytes).value_or(Size{64, 48});
    // No error is demanded, because some damage may still decode; what counts is that both sides
    // agree. The sameSize choice changes the reference only where the target equals the decoded
    // size.
    for (const Size target : {Size{std::max(1, stored.width / 2), std::max(1, stored.height / 2)}, stored})
      for (const SameSize sameSize : {SameSize::skip, SameSize::encode})
        EXPECT_TRUE(converted(bytes, target, kJpeg, sameSize) == wholeDecode(bytes, target, kJpeg, sameSize));
  }
}

// libheif holds deep pictures at two bytes a sample, so the same size costs more.
TEST(ConvertHeif, TheMemoryEstimateKnowsDeepPictures) {
  REQUIRE_TESTDATA();
  const auto estimate = [](const char* file) {
    // The second argument is the file's length. Passing 0 for both files keeps their different
    // lengths out of the estimates, so the pictures alone are compared.
    return workingBytes(readBytes(testdataRoot() / "avif" / file), 0, [](Size) { return Size{600, 400}; }, kJpeg);
  };
  const std::optional<std::uint64_t> eightBit = estimate("linku_fox.profile0.8bpc.yuv420.avif");
  const std::optional<std::uint64_t> tenBit = estimate("linku_fox.profile0.10bpc.yuv420.avif");
  ASSERT_TRUE(eightBit && tenBit);
  EXPECT_GT(*tenBit, *eightBit);
}

// A palette PNG takes the whole decode: only the formats with a reader of their own stream.
TEST(ConvertHeif, OtherFormatsAreLeftToTheirOwnPaths) {
  Image image;
  image.frames.push_back(Frame::allocate(8, 8, PixelFormat::Indexed8));
  image.frames.front().palette = {{0, 0, 0, 255}};
  // Either no source or one that does not stream makes this false; the test does not tell the two
  // apart.
  EXPECT_FALSE(taken(encodePng(image)));
}

}  // namespace
}  // namespace imaging
