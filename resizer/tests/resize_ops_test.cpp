/*
 * Runs the converter on real files in temporary folders and checks its outcomes, the names and
 * bytes it writes, and what is left in the folder afterwards. Small generators make the inputs: a
 * gradient, an animation, damaged or oversized data. Single files go through _resizeOne; lists and
 * streams go through resize and resizeStream, whose futures must be waited on with get() before
 * the results or the folder are looked at. Batch tests add that names and outcomes keep list order
 * although files convert side by side, and that a stop ends a run cleanly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <set>
#include <stop_token>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "imaging/codec.h"
#include "imaging/encode.h"
#include "imaging/image.h"
#include "logic/conversion.h"
#include "logic/input_file.h"
#include "logic/output_file.h"
#include "testing/testdata.h"

namespace photo_scaler {

// Stands outside the unnamed namespace on purpose: googletest finds PrintTo by argument-dependent
// lookup in the namespace of ResizeOutcome, and that lookup does not enter an unnamed namespace.
void PrintTo(const ResizeOutcome& o, std::ostream* out) {
  *out << "{" << o.path << " kind=" << static_cast<int>(o.kind) << " bytes=" << o.oldBytes << "->" << o.newBytes << " " << o.oldWidth << "x"
       << o.oldHeight << "->" << o.newWidth << "x" << o.newHeight
       << " message=" << o.message << " output=" << o.outputPath.value_or("(none)") << "}";
}

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Dims = std::pair<std::int64_t, std::int64_t>;
using testing_support::readBytes;
using testing_support::TempDir;
using testing_support::writeBytes;

// Red grows with x and green with y, so neighbouring areas differ and a resize has something to
// work on. The same size gives the same pixels each time, which the byte comparisons below build
// on. With a width of 400 the last column has red 399 * 255 / 400 = 254.
imaging::Image gradient(int width, int height) {
  imaging::Image image;
  imaging::Frame frame = imaging::Frame::allocate(width, height, imaging::PixelFormat::Rgb8);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Three bytes per pixel, as the frame was allocated as Rgb8.
      std::uint8_t* pixel = frame.row(y) + x * 3;
      pixel[0] = static_cast<std::uint8_t>(x * 255 / width);
      pixel[1] = static_cast<std::uint8_t>(y * 255 / height);
      pixel[2] = 128;
    }
  image.frames.push_back(std::move(frame));
  return image;
}

// Without metadata and with a single frame, so an output's size and bytes depend on the picture
// alone.
Bytes pngOf(int width, int height) { return imaging::encodePng(gradient(width, height)); }

// An animated PNG: the gradient with one pixel changed in each frame after the first.
Bytes apngOf(int width, int height, int frames) {
  imaging::Image animation;
  for (int frame = 0; frame < frames; ++frame) {
    animation.frames.push_back(gradient(width, height).frames.front());
    // Byte frame * 3 is the red value of pixel number "frame" in the first row; inverting it makes
    // each frame differ from the others. The count of frames must not pass the count of pixels.
    animation.frames.back().pixels[static_cast<std::size_t>(frame) * 3] ^= 0xff;
    animation.frames.back().delayMs = 40;
  }
  return imaging::encodePng(animation);
}

// Sixteen bytes overwritten from `at` on.
Bytes damagedAt(Bytes bytes, std::size_t at) {
  // Needs at + 16 to lie within the data. The bytes come by value, so the caller's undamaged copy
  // stays as it was.
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 16, std::uint8_t{0xA5});
  return bytes;
}
Bytes jpegOf(int width, int height) { return imaging::encodeJpeg(gradient(width, height), 90); }

// The length is checked first, so an empty or cut file gives false and is not read past its end.
bool startsWith(const Bytes& bytes, std::initializer_list<std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}
// Copying an initializer_list copies no bytes, just a reference to its array. These arrays last as
// long as the program, so the test cases may hold copies of the lists; a braced list written
// straight into a case would not last.
const std::initializer_list<std::uint8_t> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
const std::initializer_list<std::uint8_t> kJpegSignature = {0xff, 0xd8, 0xff};
const std::initializer_list<std::uint8_t> kBmpSignature = {'B', 'M'};
const std::initializer_list<std::uint8_t> kRiffSignature = {'R', 'I', 'F', 'F'};

// Names of the direct entries, folders included, without going into them. As a set it compares
// equal whatever order the system lists them in, and an unexpected temporary file makes it differ.
std::set<std::string> entriesOf(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(utf8FromPath(entry.path().filename()));
  return names;
}

std::string utf8(const fs::path& path) { return utf8FromPath(path); }

// The options are filled by position: mode, width, height, percent, quality. In width mode the
// 1080 and the 50 have no effect; 80x60 at width 40 gives 40x30.
ResizeOutcome widthRun(const fs::path& input, int width) {
  return ResizeOps::_resizeOne(utf8(input), {ResizeMode::width, width, 1080, 50, 90});
}

TEST(ResizeOneTest, RepeatedRunsCountUpAndLeaveTheInputAlone) {
  TempDir folder;
  const Bytes original = jpegOf(400, 300);
  writeBytes(folder / "Holiday.JPG", original);

  // 400x300 at width 192 gives a height of 300 * 192 / 400 = 144. The extension is written in
  // lower case though the input has .JPG, and the first output has no number, so the second is
  // (2).
  const std::vector<std::string> expected = {"Holiday_192x144.jpg", "Holiday_192x144 (2).jpg",
                                             "Holiday_192x144 (3).jpg"};
  for (const std::string& name : expected) {
    const ResizeOutcome outcome = widthRun(folder / "Holiday.JPG", 192);
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_EQ(outcome.outputPath, utf8(folder / name));
    const Bytes written = readBytes(folder / name);
    EXPECT_TRUE(startsWith(written, kJpegSignature));
    // The outcome reports the size of the finished file, so it must agree with what is on the
    // disk.
    EXPECT_EQ(outcome.newBytes, static_cast<std::int64_t>(written.size()));
  }
  EXPECT_EQ(readBytes(folder / "Holiday.JPG"), original);
  // Four entries are the input and its three outputs.
  EXPECT_EQ(entriesOf(folder.path()).size(), 4u) << "no temporary file may stay behind";
}

// jpegInput says what the file really holds, JPEG or PNG data, whatever its name claims; signature
// is how the output must begin.
struct EncoderCase {
  const char* input;
  bool jpegInput;
  const char* output;
  std::initializer_list<std::uint8_t> signature;
  friend void PrintTo(const EncoderCase& c, std::ostream* out) { *out << c.input; }
};

class EncoderByNameTest : public testing::TestWithParam<EncoderCase> {};

// The encoder follows the lower-cased name, never the detected format.
TEST_P(EncoderByNameTest, WritesTheFormatOfTheName) {
  const EncoderCase& c = GetParam();
  TempDir folder;
  // In rows such as photo.png with JPEG data the name and the content disagree, which shows which
  // of the two chose the encoder.
  writeBytes(folder / c.input, c.jpegInput ? jpegOf(80, 60) : pngOf(80, 60));

  const ResizeOutcome outcome = widthRun(folder / c.input, 40);

  ASSERT_TRUE(outcome.ok()) << outcome.message;
  EXPECT_EQ(outcome.outputPath, utf8(folder / c.output));
  EXPECT_TRUE(startsWith(readBytes(folder / c.output), c.signature));
}

// A name without an extension gets .png. A .gif keeps its extension but holds PNG data, as the
// signature shows. The leading dot of .hidden starts the name and is no extension.
INSTANTIATE_TEST_SUITE_P(Cases, EncoderByNameTest,
                         testing::Values(EncoderCase{"scan", false, "scan_40x30.png", kPngSignature},
                                         EncoderCase{"photo.png", true, "photo_40x30.png", kPngSignature},
                                         EncoderCase{"photo.jpeg", false, "photo_40x30.jpeg", kJpegSignature},
                                         EncoderCase{"photo.Jpe", false, "photo_40x30.jpe", kJpegSignature},
                                         EncoderCase{"pic.WEBP", false, "pic_40x30.webp", kRiffSignature},
                                         EncoderCase{"pic.bmp", true, "pic_40x30.bmp", kBmpSignature},
                                         EncoderCase{"anim.GIF", false, "anim_40x30.gif", kPngSignature},
                                         EncoderCase{".hidden", false, ".hidden_40x30.png", kPngSignature}));

TEST(ResizeOneTest, WebpOutputIsLosslessWhateverTheQuality) {
  TempDir folder;
  writeBytes(folder / "pic.webp", pngOf(80, 60));
  // Half of 80x60 is 40x30. A quality of 40 would make a lossy picture clearly different, yet it
  // must have no effect here.
  const ResizeOutcome outcome = ResizeOps::_resizeOne(utf8(folder / "pic.webp"), {ResizeMode::percent, 0, 0, 50, 40});
  ASSERT_TRUE(outcome.ok()) << outcome.message;
  const Bytes written = readBytes(folder / "pic_40x30.webp");
  ASSERT_GE(written.size(), 16u);
  // A WebP file starts with RIFF, four bytes of size and WEBP, so the name of its first chunk is
  // at bytes 12 to 15. VP8L is the lossless kind; a lossy one would say "VP8 " or start with an
  // extended header.
  EXPECT_EQ(std::string(written.begin() + 12, written.begin() + 16), "VP8L");
}

TEST(ResizeOneTest, KeepsAFileThatAlreadyFitsAndWritesNothing) {
  TempDir folder;
  const Bytes original = pngOf(80, 60);
  writeBytes(folder / "small.png", original);

  const std::string path = utf8(folder / "small.png");
  const ResizeOutcome outcome = ResizeOps::_resizeOne(path, {ResizeMode::fit, 1920, 1080, 50, 90});

  // Compared as a whole, so the fields not set here count as well: no output path, no message and
  // no failure. Old and new sizes are both the input's own.
  ResizeOutcome expected;
  expected.path = path;
  expected.oldBytes = expected.newBytes = static_cast<std::int64_t>(original.size());
  expected.oldWidth = expected.newWidth = 80;
  expected.oldHeight = expected.newHeight = 60;
  expected.kind = OutcomeKind::unchanged;
  EXPECT_EQ(outcome, expected);
  EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"small.png"});
}

TEST(ResizeOneTest, UprightsAQuarterTurnedJpegBeforeChoosingTheSize) {
  REQUIRE_TESTDATA();
  TempDir folder;
  for (const char* name : {"Landscape_6.jpg", "Portrait_6.jpg"})
    fs::copy_file(testing_support::testdataRoot() / "exif-orientation" / name, folder / name);

  // Orientation 6 is a quarter turn, so the landscape is stored as 1200x1800 and seen as
  // 1800x1200. Width 600 must be taken from the seen width, giving 600x400; taken from the stored
  // one it would give 600x900 and come out turned as 900x600.
  const ResizeOutcome landscape = widthRun(folder / "Landscape_6.jpg", 600);
  const ResizeOutcome portrait = widthRun(folder / "Portrait_6.jpg", 600);

  ASSERT_TRUE(landscape.ok() && portrait.ok()) << landscape.message << portrait.message;
  // The old size is reported as seen, after the turn, and not as stored.
  EXPECT_EQ(Dims(landscape.oldWidth, landscape.oldHeight), Dims(1800, 1200));
  EXPECT_EQ(Dims(landscape.newWidth, landscape.newHeight), Dims(600, 400));
  EXPECT_EQ(Dims(portrait.newWidth, portrait.newHeight), Dims(600, 900));
  // Read back with orientation applied: a tag left in the output would turn it again.
  for (const auto& [name, width, height] : {std::tuple{"Landscape_6_600x400.jpg", 600, 400},
                                            std::tuple{"Portrait_6_600x900.jpg", 600, 900}}) {
    const Bytes written = readBytes(folder / name);
    const std::optional<imaging::Image> decoded = imaging::decodeAny(written);
    ASSERT_TRUE(decoded) << name;
    EXPECT_EQ(decoded->width(), width) << name;
    EXPECT_EQ(decoded->height(), height) << name;
  }
}

// Three bands of equal width: a colour no output may show at alpha 0, then one at half and one at
// full opacity.
constexpr std::array<imaging::Rgba, 3> kBands = {{{0, 255, 0, 0}, {200, 100, 50, 128}, {20, 40, 60, 255}}};

imaging::Image translucentBands(int width, int height) {
  imaging::Image image;
  imaging::Frame frame = imaging::Frame::allocate(width, height, imaging::PixelFormat::Rgba8);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) std::copy_n(kBands[x * 3 / width].data(), 4, frame.row(y) + x * 4);
  image.frames.push_back(std::move(frame));
  return image;
}

// JPEG has no alpha: each band is laid on the background, white unless another is asked for. The
// middle of each band, far from the blur of its edges, must hold that mix, within JPEG's error.
TEST(BackgroundTest, AJpegOutputLaysTransparencyOnTheBackground) {
  TempDir folder;
  writeBytes(folder / "bands.png", imaging::encodePng(translucentBands(192, 32)));
  for (const Rgb background : {kWhite, Rgb{16, 32, 48}, Rgb{0, 0, 0}}) {
    // Halving 192x32 gives 96x16, so each band is 32 pixels wide in the output.
    ResizeOptions options{ResizeMode::width, 96, 0, 0, 90, OutputFormat::Jpeg};
    options.background = background;
    const ResizeOutcome outcome = ResizeOps::_resizeOne(utf8(folder / "bands.png"), options);
    ASSERT_TRUE(outcome.resized() && outcome.outputPath) << outcome.message;
    const std::optional<imaging::Image> decoded = imaging::decodeAny(readBytes(pathFromUtf8(*outcome.outputPath)));
    ASSERT_TRUE(decoded);
    const imaging::Frame& frame = decoded->frames.front();
    // The reads below step three bytes per pixel, which holds for Rgb8 alone, so the test ends
    // here on any other format.
    ASSERT_EQ(frame.format, imaging::PixelFormat::Rgb8);
    const std::array<int, 3> backdrop = {background.red, background.green, background.blue};
    for (int band = 0; band < 3; ++band) {
      // Row 8 is the middle of 16 rows, and 16 + 32 * band is the middle of a band: x = 16, 48 and
      // 80.
      const std::uint8_t* pixel = frame.row(8) + (16 + 32 * band) * 3;
      // Worked for red in the half-transparent band on white: (200 * 128 + 255 * 127 + 127) / 255
      // = 227, where the added 127 rounds to the nearest. At alpha 0 the background alone is left,
      // so the hidden green must not show.
      const int alpha = kBands[band][3];
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(pixel[c], (kBands[band][c] * alpha + backdrop[c] * (255 - alpha) + 127) / 255, 3)
            << "band " << band << ", channel " << c << ", background " << int(background.red) << ","
            << int(background.green) << "," << int(background.blue);
    }
  }
}

// A format with alpha keeps it: the background changes not a byte of a PNG.
TEST(BackgroundTest, APngOutputKeepsItsTransparencyAndIgnoresTheBackground) {
  TempDir folder;
  writeBytes(folder / "bands.png", imaging::encodePng(translucentBands(192, 32)));
  std::vector<Bytes> written;
  for (const Rgb background : {kWhite, Rgb{16, 32, 48}}) {
    ResizeOptions options{ResizeMode::width, 96, 0, 0, 90};
    options.background = background;
    const ResizeOutcome outcome = ResizeOps::_resizeOne(utf8(folder / "bands.png"), options);
    ASSERT_TRUE(outcome.resized() && outcome.outputPath) << outcome.message;
    written.push_back(readBytes(pathFromUtf8(*outcome.outputPath)));
  }
  // Two runs in one folder, so the second output has another name; just the bytes are compared.
  EXPECT_EQ(written[0], written[1]);
  const std::optional<imaging::Image> decoded = imaging::decodeAny(written[1]);
  ASSERT_TRUE(decoded);
  const imaging::Frame& frame = decoded->frames.front();
  ASSERT_EQ(frame.format, imaging::PixelFormat::Rgba8);
  // Four bytes per pixel with alpha last, hence * 4 + 3. The alpha in the middle of a band must be
  // exact, since PNG loses nothing and the resize mixes equal values there.
  for (int band = 0; band < 3; ++band) EXPECT_EQ(frame.row(8)[(16 + 32 * band) * 4 + 3], kBands[band][3]) << band;
}

// What a command printed, or nothing when it could not run or failed.
std::optional<std::string> commandOutput(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  std::array<char, 4096> buffer{};
  // Reads until fread gives nothing more, so output longer than the buffer is joined from several
  // pieces. Just what was read is appended, because the buffer may hold old bytes behind it.
  for (std::size_t read = 0; (read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) output.append(buffer.data(), read);
  // pclose gives the command's exit status, so any failure of the command discards what it
  // printed. Standard error is not caught by the pipe.
  if (::pclose(pipe) != 0) return std::nullopt;
  return output;
}

// The shell prints yes only when "command -v" succeeds. Otherwise the line's status is not zero,
// commandOutput gives nothing, and value_or turns that into a mismatch.
bool toolAvailable(const char* program) {
  return commandOutput(std::string("command -v ") + program + " >/dev/null && echo yes").value_or("") == "yes\n";
}

// JPEG data with a quarter-turn orientation in a file named for HEIC or AVIF: the encoder follows
// the name, the picture comes out upright, and the EXIF keeps everything but the orientation.
TEST(ResizeOneTest, WritesHeicAndAvifByTheNameWithExifButNoOrientation) {
  REQUIRE_TESTDATA();
  // Other programs judge the files here, so the check does not lean on the engine's own decoders.
  // A missing tool skips the test and does not fail it.
  for (const char* tool : {"heif-info", "exiftool"})
    if (!toolAvailable(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh test installs it)";
  TempDir folder;
  for (const std::string extension : {".heic", ".avif"}) {
    SCOPED_TRACE(extension);
    const fs::path input = folder / ("Landscape_6" + extension);
    fs::copy_file(testing_support::testdataRoot() / "exif-orientation" / "Landscape_6.jpg", input);

    const ResizeOutcome outcome = widthRun(input, 600);

    ASSERT_TRUE(outcome.ok()) << outcome.message;
    const fs::path output = folder / ("Landscape_6_600x400" + extension);
    EXPECT_EQ(outcome.outputPath, utf8(output));
    // Single quotes keep the shell from splitting the path at a space.
    const std::string quotedOutput = "'" + output.string() + "'";
    const std::string info = commandOutput("heif-info " + quotedOutput).value_or("heif-info failed");
    // The container names its kind in its main brand, heic or avif, which is the extension without
    // its dot.
    EXPECT_NE(info.find("main brand: " + extension.substr(1)), std::string::npos) << info;
    EXPECT_NE(info.find("image: 600x400"), std::string::npos) << info;
    const std::string exif = commandOutput("exiftool -s -EXIF:all " + quotedOutput).value_or("exiftool failed");
    EXPECT_NE(exif.find("XResolution"), std::string::npos) << exif;
    EXPECT_NE(exif.find("YCbCrPositioning"), std::string::npos) << exif;
    // The pixels are already upright, so an orientation left in the EXIF would make a viewer turn
    // them once more.
    EXPECT_EQ(exif.find("Orientation"), std::string::npos) << exif;
  }
}

// A PNG that declares 20000 × 20000 pixels in its header and carries none of them.
const Bytes kOversizedPng = {
    0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',  // signature
    0x00, 0x00, 0x00, 0x0d, 'I', 'H', 'D', 'R',     // IHDR, 13 bytes
    0x00, 0x00, 0x4e, 0x20,                         // width 20000
    0x00, 0x00, 0x4e, 0x20,                         // height 20000
    0x08, 0x02, 0x00, 0x00, 0x00,                   // 8-bit RGB, no interlace
    0x6c, 0x12, 0xd1, 0x6e,                         // CRC
    0x00, 0x00, 0x00, 0x00, 'I', 'D', 'A', 'T',     // IDAT, empty
    0x35, 0xaf, 0x06, 0x1e,                         // CRC
    0x00, 0x00, 0x00, 0x00, 'I', 'E', 'N', 'D',     // IEND
    0xae, 0x42, 0x60, 0x82,                         // CRC
};

TEST(ResizeOneTest, RefusesAnImageOverThePixelLimitWithTheDecodersMessage) {
  TempDir folder;
  writeBytes(folder / "huge.png", kOversizedPng);
  const std::string path = utf8(folder / "huge.png");

  // 20000 * 20000 is 400000000 pixels, over the limit of 268435456, which is 2^28. The file has no
  // pixel data at all, so this message must come from the header, before any attempt to read
  // pixels.
  const ResizeOutcome outcome = ResizeOps::_resizeOne(path, {ResizeMode::percent, 0, 0, 50, 90});

  // The kind and all the sizes stay at their defaults, and the comparison of the whole outcome
  // requires the same of the converter.
  ResizeOutcome expected;
  expected.path = path;
  expected.message = "invalid PNG: 20000x20000 is more than 268435456 pixels";
  expected.failure = FailureKind::tooLarge;
  EXPECT_EQ(outcome, expected);
}

// Each failure carries its kind from where it is found, whatever its message says.
TEST(ResizeOneTest, AFailureSaysItsKind) {
  struct Case {
    const char* name;
    // A function and not a ready path, because each case gets a fresh folder that does not exist
    // yet when the table is built.
    std::function<std::string(const fs::path& folder)> make;  // the input's path
    ResizeOptions options;
    FailureKind failure;
  };
  const ResizeOptions half{ResizeMode::percent, 0, 0, 50, 90};
  // A copy of the other options with a limit of 10 bytes, which no PNG can meet: its signature
  // alone takes 8.
  ResizeOptions tiny = half;
  tiny.maxBytes = 10;
  const auto file = [](std::string name, Bytes bytes) {
    // Captures by value, since the function it returns is called after name and bytes have gone.
    return [name, bytes](const fs::path& folder) {
      writeBytes(folder / name, bytes);
      return utf8(folder / name);
    };
  };
  const Case cases[] = {
      {"damaged JPEG", file("cut.jpg", damagedAt(jpegOf(400, 300), 2000)), half, FailureKind::damaged},
      {"over the decoders' pixel limit", file("huge.png", kOversizedPng), half, FailureKind::tooLarge},
      {"not an image", file("notes.txt", Bytes{'h', 'e', 'l', 'l', 'o'}), half, FailureKind::unsupported},
      {"missing", [](const fs::path& folder) { return utf8(folder / "gone.png"); }, half, FailureKind::missing},
      {"a link to nothing",
       [](const fs::path& folder) {
         // The link itself exists but its target does not, and the answer must be the same as for
         // a file that is not there.
         fs::create_symlink(folder / "gone.png", folder / "link.png");
         return utf8(folder / "link.png");
       },
       half, FailureKind::missing},
      {"a folder",
       [](const fs::path& folder) {
         fs::create_directory(folder / "sub.png");
         return utf8(folder / "sub.png");
       },
       half, FailureKind::notRegularFile},
      {"over the byte limit", file("photo.png", pngOf(400, 300)), tiny, FailureKind::overLimit},
      {"an output name too long", file(std::string(250, 'n') + ".png", pngOf(40, 30)), half,
       FailureKind::nameTooLong},
  };
  // The row with the long name fits as an input with 254 bytes. Its output adds "_20x15" and comes
  // to 260, over the 255 bytes that common file systems allow for a name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    const ResizeOutcome outcome = ResizeOps::_resizeOne(c.make(folder.path()), c.options);
    EXPECT_TRUE(outcome.failed());
    EXPECT_EQ(outcome.failure, c.failure) << outcome.message;
  }
  // The temporary folder lives until the end of the whole expression, so the file is still there
  // while it is converted. A success must carry no failure kind.
  EXPECT_EQ(ResizeOps::_resizeOne(file("fine.png", pngOf(40, 30))(TempDir().path()), half).failure, FailureKind::none);
}

// Damaged files that a header alone seemed to pass are failed, not kept, in every path: a dry run
// of a PNG whose header breaks the format (as a run reads it), and a GIF of a screen 0 pixels wide
// under several sizes or a byte limit, which used to count as already at its size unread.
TEST(ResizeOneTest, ADamagedFileFailsInADryRunAndUnderSeveralSizesAsInARun) {
  REQUIRE_TESTDATA();
  ResizeOptions dryRun{ResizeMode::width, 100, 0, 0, 90};
  dryRun.writeMode = WriteMode::dryRun;
  ResizeOptions several{ResizeMode::width, 100, 0, 0, 90};
  // An extra size is written as width, height, percent; just the field of the current mode counts,
  // here the width.
  several.moreSizes = {{50, 0, 0}};
  ResizeOptions limited{ResizeMode::width, 100, 0, 0, 90};
  limited.maxBytes = 200000;
  const struct {
    const char* file;
    ResizeOptions options;
  } cases[] = {
      {"pngsuite_xc1n0g08.png", dryRun},
      {"zero_width.gif", several},
      {"zero_width.gif", limited},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir folder;
    fs::copy_file(testing_support::testdataRoot() / "corrupt" / c.file, folder / c.file);
    const ResizeOutcome outcome = ResizeOps::_resizeOne(utf8(folder / c.file), c.options);
    EXPECT_EQ(outcome.kind, OutcomeKind::failed);
    EXPECT_EQ(outcome.failure, FailureKind::damaged) << outcome.message;
    // The same options with writing turned on. A dry run that called the file fine, or a run that
    // kept it, would make the two disagree.
    ResizeOptions run = c.options;
    run.writeMode = WriteMode::write;
    EXPECT_EQ(ResizeOps::_resizeOne(utf8(folder / c.file), run).kind, OutcomeKind::failed);
  }
}

TEST(ResizeOneTest, ADamagedJpegAlreadyAtItsTargetSizeFailsWithTheDecodersMessage) {
  TempDir folder;
  Bytes damaged = jpegOf(400, 300);
  // Cutting the file in half leaves the header whole, so its declared size of 400x300 can still be
  // read.
  damaged.resize(damaged.size() / 2);
  writeBytes(folder / "cut.jpg", damaged);

  // The picture needs no resizing, so its size alone would be a reason to keep it. It must be
  // decoded before that is decided, or the damage would pass as an unchanged file.
  const ResizeOutcome outcome = ResizeOps::_resizeOne(utf8(folder / "cut.jpg"), ResizeOptions{.mode = ResizeMode::fit});

  EXPECT_EQ(outcome.kind, OutcomeKind::failed);
  EXPECT_EQ(outcome.message, "damaged JPEG: the data ends before the image is complete");
  EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"cut.jpg"});
}

TEST(ResizeOneTest, RefusesAFileOverTheSizeCapBeforeReadingIt) {
  TempDir folder;
  // Sparse: the size is there, the disk space and the reading time are not.
  writeBytes(folder / "vast.png", pngOf(8, 8));
  // One byte over the limit is enough. The file still begins with a valid small PNG, so just its
  // length can be the reason for the refusal.
  fs::resize_file(folder / "vast.png", kMaxInputBytes + 1);

  const ResizeOutcome outcome = widthRun(folder / "vast.png", 4);

  EXPECT_EQ(outcome.kind, OutcomeKind::failed);
  // The refusal comes before the file's size is entered in the outcome, so the old size stays 0.
  EXPECT_EQ(outcome.oldBytes, 0);
  EXPECT_EQ(outcome.message, "the file is larger than 2 GiB, the most an input may have");
  EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"vast.png"});
}

TEST(ResizeOneTest, RefusesATargetOverThePixelLimitBeforeResampling) {
  TempDir folder;
  writeBytes(folder / "strip.png", pngOf(4, 1));
  // 4x1 at height 100000 becomes 400000x100000, 40 billion pixels, from an input of four. The
  // limit on inputs cannot catch this, so the target needs its own check before memory is taken
  // for it.
  const ResizeOutcome outcome = ResizeOps::_resizeOne(utf8(folder / "strip.png"), {ResizeMode::height, 0, 100000, 0, 90});
  EXPECT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.message, "output size 400000x100000 is over the limit of 268435456 pixels");
  EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"strip.png"});
}

TEST(ResizeOneTest, AFailedWriteLeavesNoTemporaryFileBehind) {
  TempDir folder;
  // Room for the input's name but not for the output's longer one.
  const std::string name = std::string(248, 'n') + ".png";
  writeBytes(folder / name, pngOf(80, 60));

  // The input's name has 252 bytes; the output's adds "_40x30" and has 258, too many for a common
  // limit of 255. The picture itself is fine, so the failure comes when the output is to be
  // written.
  const ResizeOutcome outcome = widthRun(folder / name, 40);

  EXPECT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.kind, OutcomeKind::failed);
  EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{name});
}

TEST(ResizeOneTest, HandlesUnicodeAndSpacesInPaths) {
  TempDir folder;
  const fs::path subfolder = folder.path() / pathFromUtf8("Фото 写真 📷");
  fs::create_directory(subfolder);
  writeBytes(subfolder / pathFromUtf8("Отпуск 假期 🌴.png"), pngOf(80, 60));

  const ResizeOutcome outcome = widthRun(subfolder / pathFromUtf8("Отпуск 假期 🌴.png"), 40);

  ASSERT_TRUE(outcome.ok()) << outcome.message;
  // The name must come back in the very same characters, in the folder as in the file, with just
  // the size added. The next check looks for the file itself, as the outcome's text alone does not
  // prove it was written.
  EXPECT_EQ(outcome.outputPath, utf8(folder.path()) + "/Фото 写真 📷/Отпуск 假期 🌴_40x30.png");
  EXPECT_TRUE(fs::is_regular_file(subfolder / pathFromUtf8("Отпуск 假期 🌴_40x30.png")));
}

TEST(OutputPathTest, NamesByTheInputAndSkipsEveryTakenEntry) {
  TempDir folder;
  const std::string input = utf8(folder / "Holiday.JPG");
  // This call names a path but creates nothing, so the name stays free until the next line takes
  // it.
  EXPECT_EQ(ResizeOps::_outputPath(input, 1920, 1440, ".jpg"), utf8(folder / "Holiday_1920x1440.jpg"));

  writeBytes(folder / "Holiday_1920x1440.jpg", {1});
  fs::create_directory(folder / "Holiday_1920x1440 (2).jpg");  // a folder cannot be written over either
  EXPECT_EQ(ResizeOps::_outputPath(input, 1920, 1440, ".jpg"), utf8(folder / "Holiday_1920x1440 (3).jpg"));
  // A relative input without a folder gives a bare name, with no "./" in front.
  EXPECT_EQ(ResizeOps::_outputPath(utf8(fs::path("scan")), 800, 600, ".png"), "scan_800x600.png");
}

// Inputs found in a folder's walk keep their place below the output folder; others land in it.
TEST(OutputFolderTest, MirrorsTheSubFoldersOfAWalkedFolder) {
  TempDir folder;
  for (const char* name : {"pics/a.png", "pics/sub/deep/b.png", "other/c.png"}) {
    fs::create_directories((folder / name).parent_path());
    writeBytes(folder / name, pngOf(40, 20));
  }
  // The rows share one output folder and run in order: the third meets the name that the second
  // wrote and gets (2), and so does the last. The row with ".." shows that the walked folder is
  // normalised before the part below it is cut off.
  const struct {
    const char* input;
    const char* mirrored;
    const char* written;
  } cases[] = {
      {"pics/a.png", "pics", "out/a_20x10.png"},
      {"pics/sub/deep/b.png", "pics", "out/sub/deep/b_20x10.png"},
      {"pics/sub/deep/b.png", "pics/", "out/sub/deep/b_20x10 (2).png"},
      {"pics/sub/deep/b.png", "pics/sub/../sub", "out/deep/b_20x10.png"},
      {"other/c.png", "pics", "out/c_20x10.png"},
      {"other/c.png", "", "out/c_20x10 (2).png"},
  };
  for (const auto& c : cases) {
    ResizeOptions options{ResizeMode::width, 20, 0, 0, 90};
    options.outputFolder = {utf8(folder / "out")};
    // An empty string means that the input came from no walk. Joining it to the folder would give
    // the folder itself, so the join is left out.
    std::optional<RunInput> input = RunInput{utf8(folder / c.input), c.mirrored[0] ? utf8(folder / c.mirrored) : ""};
    std::vector<ResizeOutcome> outcomes;
    // The source hands over its single input on the first call and leaves nothing behind, so the
    // second call returns no value, which ends the stream.
    ResizeOps::resizeStream([&] { return std::exchange(input, std::nullopt); }, options, {},
                            [&](const ResizeOutcome& outcome) { outcomes.push_back(outcome); })
        .get();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].outputPath, utf8(folder / c.written)) << c.input << " below " << c.mirrored;
  }
  // Nothing was written beside the originals; the outputs went to the output folder alone.
  EXPECT_EQ(entriesOf(folder / "pics"), (std::set<std::string>{"a.png", "sub"}));
}

// Without a format or an output folder a file at its size is kept; with either it is written,
// converted, or copied as it is; a dry run names the file and writes nothing.
TEST(OutputFolderTest, AFileAtItsSizeIsWrittenOnlyWhenAFormatOrAFolderIsAsked) {
  TempDir folder;
  const Bytes original = jpegOf(40, 20);
  writeBytes(folder / "a.jpg", original);
  // Each run starts from the same options, where width 40 is already the file's width, and changes
  // just what the check is about.
  const auto run = [&](auto change) {
    ResizeOptions options{ResizeMode::width, 40, 0, 0, 90};
    change(options);
    return ResizeOps::_resizeOne(utf8(folder / "a.jpg"), options);
  };
  EXPECT_EQ(run([](ResizeOptions&) {}).kind, OutcomeKind::unchanged);
  EXPECT_EQ(entriesOf(folder.path()), (std::set<std::string>{"a.jpg"}));

  const ResizeOutcome planned = run([&](ResizeOptions& o) {
    o.format = OutputFormat::Png;
    o.writeMode = WriteMode::dryRun;
  });
  EXPECT_EQ(planned.kind, OutcomeKind::resized);
  EXPECT_EQ(planned.outputPath, utf8(folder / "a_40x20.png"));
  EXPECT_EQ(entriesOf(folder.path()), (std::set<std::string>{"a.jpg"}));

  // The name without a number is still free here, which shows once more that the dry run left
  // nothing behind.
  const ResizeOutcome converted = run([](ResizeOptions& o) { o.format = OutputFormat::Png; });
  EXPECT_EQ(converted.kind, OutcomeKind::resized);
  EXPECT_EQ(converted.outputPath, utf8(folder / "a_40x20.png"));
  EXPECT_TRUE(startsWith(readBytes(folder / "a_40x20.png"), kPngSignature));

  const ResizeOutcome copied = run([&](ResizeOptions& o) { o.outputFolder.path = utf8(folder / "out"); });
  EXPECT_EQ(copied.outputPath, utf8(folder / "out" / "a_40x20.jpg"));
  // The copy has the input's own bytes. Encoding the JPEG again would lose quality though the size
  // does not change.
  EXPECT_EQ(readBytes(folder / "out" / "a_40x20.jpg"), original);
  EXPECT_EQ(copied.newBytes, static_cast<std::int64_t>(original.size()));
}

TEST(ResizeTest, GivesOneOutcomePerPathInOrder) {
  TempDir folder;
  writeBytes(folder / "notes.txt", {'h', 'e', 'l', 'l', 'o'});
  writeBytes(folder / "valid.png", pngOf(80, 60));
  fs::create_directory(folder / "folder.png");
  // Good and bad inputs are mixed, to show that one failure does not stop the rest. valid.png is
  // listed twice and must give two outputs, the second numbered (2).
  const std::vector<std::string> files = {utf8(folder / "gone.png"), utf8(folder / "notes.txt"),
                                          utf8(folder / "valid.png"), utf8(folder / "folder.png"),
                                          utf8(folder / "valid.png")};

  const std::vector<ResizeOutcome> outcomes =
      ResizeOps::resize(files, {ResizeMode::width, 40, 1080, 50, 90}).get();

  ASSERT_EQ(outcomes.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(outcomes[i].path, files[i]);
  ResizeOutcome missing;
  missing.path = files[0];
  missing.kind = OutcomeKind::missing;
  missing.failure = FailureKind::missing;
  EXPECT_EQ(outcomes[0], missing);
  ResizeOutcome unsupported;
  unsupported.path = files[1];
  // The file was there and its five bytes were counted before its content was refused; the missing
  // file above has no size at all.
  unsupported.oldBytes = 5;
  unsupported.kind = OutcomeKind::unsupported;
  unsupported.failure = FailureKind::unsupported;
  EXPECT_EQ(outcomes[1], unsupported);
  EXPECT_TRUE(outcomes[2].resized());
  EXPECT_EQ(outcomes[2].outputPath, utf8(folder / "valid_40x30.png"));
  EXPECT_EQ(outcomes[3].kind, OutcomeKind::failed);
  EXPECT_EQ(outcomes[3].message, "not a regular file (a folder)");
  EXPECT_EQ(outcomes[4].outputPath, utf8(folder / "valid_40x30 (2).png"));
}

// A source of any length is read only a little ahead of the outcomes, which come in its order, an
// outcome known beforehand in its place.
TEST(ResizeTest, TakesInputsFromASourceOnlyALittleAheadOfItsOutcomes) {
  constexpr std::size_t kInputs = 20000;
  // An outcome settled before the run, such as for a folder that could not be walked. It must come
  // out unchanged and in its place among the others.
  ResizeOutcome known;
  known.path = "a folder";
  known.message = "not walked";
  std::atomic<std::size_t> handedOn = 0;  // the source and the sink run on different threads
  std::size_t mostAhead = 0;
  std::vector<ResizeOutcome> outcomes;
  const std::size_t count =
      ResizeOps::resizeStream(
          [&]() -> std::optional<RunInput> {
            if (handedOn == kInputs) return std::nullopt;
            const std::size_t index = handedOn++;
            if (index == 7) return RunInput{.path = known.path, .known = known};
            return RunInput{.path = "/nonexistent/" + std::to_string(index) + ".png"};
          },
          {ResizeMode::width, 40, 1080, 50, 90}, {},
          [&](const ResizeOutcome& outcome) {
            outcomes.push_back(outcome);
            // The gap between inputs taken and outcomes given, measured at each outcome. The list
            // and the maximum are touched by the sink alone while the run goes on, and read after
            // get() has returned.
            mostAhead = std::max(mostAhead, handedOn - outcomes.size());
          })
          .get();
  EXPECT_EQ(count, kInputs);
  ASSERT_EQ(outcomes.size(), kInputs);
  EXPECT_EQ(outcomes[7], known);
  // The files do not exist, so each is quick to fail; its path is what shows that the order was
  // kept.
  for (std::size_t i = 0; i < kInputs; ++i)
    if (i != 7) {
      ASSERT_EQ(outcomes[i].path, "/nonexistent/" + std::to_string(i) + ".png");
    }
  // The bound is loose, but far below 20000: a run that read its whole source first would fail it.
  EXPECT_LE(mostAhead, 100u);
}

// Files convert side by side, so a small file listed second is done long before a large first
// one; the names still go in list order. "photo" has no extension of its own and becomes a PNG.
TEST(ResizeTest, NamesGoInListOrderWhicheverFileIsDoneFirst) {
  TempDir folder;
  // 3200x2400 and 80x60 both come to 40x30, so the two inputs ask for the same output name.
  writeBytes(folder / "photo.png", pngOf(3200, 2400));
  writeBytes(folder / "photo", pngOf(80, 60));
  const std::vector<std::string> files = {utf8(folder / "photo.png"), utf8(folder / "photo")};

  const std::vector<ResizeOutcome> outcomes = ResizeOps::resize(files, {ResizeMode::width, 40, 1080, 50, 90}).get();

  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0].outputPath, utf8(folder / "photo_40x30.png"));
  EXPECT_EQ(outcomes[1].outputPath, utf8(folder / "photo_40x30 (2).png"));
}

// A batch converts several files at once; what it writes must not depend on that.
TEST(ResizeTest, WritesWhatFilesResizedOneAtATimeWrite) {
  REQUIRE_TESTDATA();
  TempDir inputs;
  std::vector<std::string> files;
  for (const char* sample : {"jpeg/flower.jpg", "jpeg/pil_sample_rgb.jpg", "jpeg/pil_sample_cmyk.jpg", "jpeg/hopper_gray.jpg",
                             "exif-orientation/Portrait_6.jpg", "png/hopper.png", "png/basn6a16.png", "gif/dispose_bgnd.gif"}) {
    const fs::path source = testing_support::testdataRoot() / sample;
    // A sample that is not there is left out, so the list may be shorter than the table. The
    // checks below count by files.size().
    if (!fs::exists(source)) continue;
    files.push_back(utf8(inputs / source.filename().string()));
    fs::copy_file(source, files.back());
  }
  // Larger pictures made here join the samples, so files of very different cost convert at the
  // same time.
  writeBytes(inputs / "large.jpg", jpegOf(2600, 1700));
  writeBytes(inputs / "large.png", pngOf(2600, 1700));
  files.push_back(utf8(inputs / "large.jpg"));
  files.push_back(utf8(inputs / "large.png"));

  struct Case {
    const char* name;
    ResizeOptions options;
  };
  const Case cases[] = {
      {"photos to half their width", {ResizeMode::percent, 0, 0, 50, 90}},
      {"thumbnails", {ResizeMode::width, 120, 0, 0, 85}},
      {"as PNG", {ResizeMode::width, 300, 0, 0, 90, OutputFormat::Png}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TempDir together;
    TempDir alone;
    ResizeOptions options = test.options;
    // One folder for the batch and one for the single runs. In a shared folder the second set of
    // outputs would be numbered on.
    options.outputFolder.path = utf8(together.path());
    const std::vector<ResizeOutcome> outcomes = ResizeOps::resize(files, options).get();
    options.outputFolder.path = utf8(alone.path());
    ASSERT_EQ(outcomes.size(), files.size());
    for (std::size_t index = 0; index < files.size(); ++index) {
      const ResizeOutcome single = ResizeOps::_resizeOne(files[index], options);
      ASSERT_TRUE(outcomes[index].resized()) << files[index] << ": " << outcomes[index].message;
      ASSERT_TRUE(single.outputPath);
      // The bytes are compared and not just the sizes, so any effect of the order or the split of
      // the work on a pixel would show.
      EXPECT_EQ(readBytes(pathFromUtf8(*outcomes[index].outputPath)), readBytes(pathFromUtf8(*single.outputPath)))
          << files[index];
    }
  }
}

TEST(ResizeTest, StopsBetweenFilesAfterFinishingTheCurrentOne) {
  TempDir folder;
  writeBytes(folder / "a.png", pngOf(80, 60));
  // The same file four times: each copy takes the next number, so the names show how far the run
  // came.
  const std::vector<std::string> files(4, utf8(folder / "a.png"));
  std::stop_source stop;
  std::vector<std::size_t> started;
  std::vector<std::size_t> finished;
  RunControl control{.stop = stop.get_token(),
                     .onFileStart =
                         [&](std::size_t index, std::size_t count, const std::string& path) {
                           EXPECT_EQ(count, files.size());
                           EXPECT_EQ(path, files[index]);
                           started.push_back(index);
                           // The stop comes while the second file is starting. That file is still
                           // finished, and the third does not start.
                           if (index == 1) stop.request_stop();
                         },
                     .onFileDone =
                         [&](std::size_t done, std::size_t count) {
                           EXPECT_EQ(count, files.size());
                           finished.push_back(done);
                         }};

  const std::vector<ResizeOutcome> outcomes =
      ResizeOps::resize(files, {ResizeMode::width, 40, 1080, 50, 90}, std::move(control)).get();

  EXPECT_EQ(started, (std::vector<std::size_t>{0, 1}));
  // onFileStart counts from 0 and onFileDone from 1, so the same two files appear as 0, 1 and as
  // 1, 2.
  EXPECT_EQ(finished, (std::vector<std::size_t>{1, 2}));
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_TRUE(outcomes[1].resized());
  EXPECT_TRUE(fs::exists(folder / "a_40x30 (2).png"));
  EXPECT_FALSE(fs::exists(folder / "a_40x30 (3).png"));
}

// Two 3000 x 3000 BMPs are decoded whole, so together they do not fit the run's memory budget; the
// small files after the second start while the first converts, so no core waits behind it.
class LateStartTest : public testing::Test {
 protected:
  void SetUp() override {
    // 3000 * 3000 pixels of three bytes are 27 million bytes for each picture before any work is
    // done on it.
    writeBytes(folder_ / "first.bmp", imaging::encodeBmp(gradient(3000, 3000)));
    fs::copy_file(folder_ / "first.bmp", folder_ / "second.bmp");
    writeBytes(folder_ / "small.png", pngOf(80, 60));
    files_ = {utf8(folder_ / "first.bmp"), utf8(folder_ / "second.bmp")};
    // Index 0 and 1 are the large files, 2 to 5 the same small one, which gives four outputs of
    // one name with rising numbers.
    for (int copy = 0; copy < 4; ++copy) files_.push_back(utf8(folder_ / "small.png"));
  }

  // Runs the list with the fixture's stop source and notes the order of the starts. The callback
  // refers to onStart by reference, which holds because get() waits for the run to end before this
  // returns.
  std::vector<ResizeOutcome> run(const std::function<void(std::size_t index)>& onStart) {
    RunControl control{.stop = stop_.get_token(),
                       .onFileStart = [&](std::size_t index, std::size_t, const std::string&) {
                         started_.push_back(index);
                         if (onStart) onStart(index);
                       },
                       .onFileDone = {}};
    return ResizeOps::resize(files_, {ResizeMode::width, 40, 0, 0, 90}, std::move(control)).get();
  }

  // Whether this machine converts two files at once; a single core starts them in order.
  static bool twoAtOnce() { return std::thread::hardware_concurrency() >= 2; }

  TempDir folder_;
  std::vector<std::string> files_;
  std::stop_source stop_;
  std::vector<std::size_t> started_;
};

TEST_F(LateStartTest, LaterFilesStartFirstButOutcomesAndNamesKeepListOrder) {
  const std::vector<ResizeOutcome> outcomes = run({});

  if (twoAtOnce()) {
    // Compares where index 2 and index 1 stand in the order of starts: the first small file must
    // come before the second large one.
    EXPECT_LT(std::find(started_.begin(), started_.end(), 2), std::find(started_.begin(), started_.end(), 1));
  }
  ASSERT_EQ(outcomes.size(), files_.size());
  EXPECT_EQ(outcomes[0].outputPath, utf8(folder_ / "first_40x40.bmp"));
  EXPECT_EQ(outcomes[1].outputPath, utf8(folder_ / "second_40x40.bmp"));
  EXPECT_EQ(outcomes[2].outputPath, utf8(folder_ / "small_40x30.png"));
  // Index 2 has the name without a number, so index 3 gets (2) and index 5 gets (4).
  for (std::size_t index = 3; index < files_.size(); ++index)
    EXPECT_EQ(outcomes[index].outputPath, utf8(folder_ / ("small_40x30 (" + std::to_string(index - 1) + ").png")));
}

// Outcomes end before the first file that never started; a later one that did is not written.
TEST_F(LateStartTest, AStopWhileALargeFileWaitsEndsTheOutcomesBeforeIt) {
  if (!twoAtOnce()) GTEST_SKIP() << "one core: files start in list order";
  const std::vector<ResizeOutcome> outcomes = run([&](std::size_t index) {
    // At this moment the first large file is converting and the second has not started, so the run
    // must end after a single outcome.
    if (index == 2) stop_.request_stop();
  });

  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_TRUE(outcomes[0].resized());
  // The small file had started, but writing it would leave an output with no outcome to tell of
  // it.
  EXPECT_EQ(entriesOf(folder_.path()), (std::set<std::string>{"first.bmp", "second.bmp", "small.png", "first_40x40.bmp"}));
}

TEST(ResizeTest, AStopRequestedBeforeTheRunProcessesNothing) {
  std::stop_source stop;
  stop.request_stop();
  // The path does not exist and would give a "missing" outcome if it were looked at; an empty list
  // shows that it was not.
  const auto outcomes =
      ResizeOps::resize({"/nonexistent/a.png"}, {ResizeMode::width, 40, 1080, 50, 90}, {stop.get_token(), {}, {}})
          .get();
  EXPECT_TRUE(outcomes.empty());
}

// Headers that promise a picture whose data is damaged: a dry run reads only the headers, so it
// plans the file at the size they declare, where a real run fails on the data.
TEST(ResizeOneTest, ADryRunTakesTheSizeFromTheHeadersAndDecodesNothing) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Bytes still = pngOf(400, 300);
  const Bytes animation = apngOf(400, 300, 3);
  const Bytes jpeg = jpegOf(400, 300);
  const Case cases[] = {
      {"still.png", damagedAt(still, still.size() / 2)},
      {"animated.png", damagedAt(animation, animation.size() / 2)},
      {"cut.jpg", Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    writeBytes(folder / c.name, c.bytes);
    ResizeOptions options{ResizeMode::width, 200, 0, 0, 90};
    options.writeMode = WriteMode::dryRun;
    // Width 200 of the declared 400x300 gives 200x150.
    const ResizeOutcome planned = ResizeOps::_resizeOne(utf8(folder / c.name), options);
    EXPECT_EQ(planned.kind, OutcomeKind::resized) << planned.message;
    EXPECT_EQ(Dims(planned.oldWidth, planned.oldHeight), Dims(400, 300));
    EXPECT_EQ(Dims(planned.newWidth, planned.newHeight), Dims(200, 150));

    options.writeMode = WriteMode::write;
    // The same file and options with writing turned on: now the data is decoded, its damage is
    // found, and no output may be left.
    EXPECT_EQ(ResizeOps::_resizeOne(utf8(folder / c.name), options).kind, OutcomeKind::failed);
    EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{c.name});
  }
}

// 20 frames of 64 x 64 are 81 920 pixels; an output of one picture counts the first frame alone.
TEST(ResizeOneTest, RefusesAFileWhoseFramesPassThePixelLimitAndSaysWhatRaisesIt) {
  TempDir folder;
  writeBytes(folder / "a.png", apngOf(64, 64, 20));
  const std::string path = utf8(folder / "a.png");
  const auto run = [&](std::int64_t maxPixels, std::optional<OutputFormat> format, WriteMode writeMode) {
    ResizeOptions options{ResizeMode::width, 32, 0, 0, 90};
    // The limit is an option and can be raised or lowered for a run, unlike the decoders' own
    // limit in the tests above.
    options.maxPixels = maxPixels;
    options.format = format;
    options.writeMode = writeMode;
    return ResizeOps::_resizeOne(path, options);
  };
  const std::string refused =
      "too large: 20 frames of 64\u00d764 = 81920 pixels, over the limit of 80000 pixels; --max-pixels raises it";
  // A dry run must refuse and accept the same files as a real run, or its plan would promise
  // outputs that do not come.
  for (const WriteMode writeMode : {WriteMode::dryRun, WriteMode::write}) {
    SCOPED_TRACE(writeMode == WriteMode::dryRun ? "dry run" : "run");
    const ResizeOutcome over = run(80000, std::nullopt, writeMode);
    EXPECT_EQ(over.kind, OutcomeKind::failed);
    EXPECT_EQ(over.message, refused);
    // 81920 pixels are over 80000 but within 90000, so just the limit decides between refusing and
    // converting.
    EXPECT_TRUE(run(90000, std::nullopt, writeMode).resized());
    // JPEG holds one picture, so 64 * 64 = 4096 pixels count and the lower limit is enough.
    EXPECT_TRUE(run(80000, OutputFormat::Jpeg, writeMode).resized());
  }
  EXPECT_EQ(ResizeOptions{}.maxPixels, 1'000'000'000);
}

// A stop reaches an animation between its frames: it is given up and not written, and the run ends
// before it as before a file that never started; the still picture before it was finished.
TEST(ResizeTest, AStopGivesUpAnAnimationInHandBetweenItsFrames) {
  TempDir folder;
  writeBytes(folder / "a.png", pngOf(80, 60));
  // Thirty frames give the stop, asked for as this file starts, many places between frames to take
  // effect.
  writeBytes(folder / "b.png", apngOf(400, 300, 30));
  writeBytes(folder / "c.png", pngOf(80, 60));
  const std::vector<std::string> files = {utf8(folder / "a.png"), utf8(folder / "b.png"), utf8(folder / "c.png")};
  std::stop_source stop;
  RunControl control{.stop = stop.get_token(),
                     .onFileStart =
                         [&](std::size_t index, std::size_t, const std::string&) {
                           if (index == 1) stop.request_stop();
                         },
                     .onFileDone = {}};

  const std::vector<ResizeOutcome> outcomes =
      ResizeOps::resize(files, {ResizeMode::width, 40, 0, 0, 90}, std::move(control)).get();

  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_TRUE(outcomes[0].resized());
  // b.png has no output, not even a part of one, and c.png was not begun.
  EXPECT_EQ(entriesOf(folder.path()), (std::set<std::string>{"a.png", "b.png", "c.png", "a_40x30.png"}));
}

// A picture format with no header the engine reads a size from: judged once decoded.
Bytes ppmOf(int width, int height) {
  // The binary PPM header: the mark P6, the width and height, and 255 as the largest value. For
  // 80x60 it is followed by 14400 bytes, all 128, a plain grey.
  const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  Bytes bytes(header.begin(), header.end());
  bytes.resize(bytes.size() + static_cast<std::size_t>(width * height * 3), 128);
  return bytes;
}

// Outputs are judged in input order, as a run of one file after another meets them: an output this
// run wrote (or, in a dry run, would write) is there for a later input of the same output name. A
// second run passes over every file, the one whose size only decoding tells included.
TEST(SkipExistingTest, PassesOverWhatIsThereInInputOrderAsARunOfOneFileAfterAnother) {
  TempDir folder;
  writeBytes(folder / "x.png", pngOf(80, 60));
  writeBytes(folder / "x.jpg", jpegOf(80, 60));
  writeBytes(folder / "z.ppm", ppmOf(80, 60));
  const std::vector<std::string> files = {utf8(folder / "x.png"), utf8(folder / "x.jpg"),
                                          utf8(folder / "z.ppm")};
  // With PNG asked for, x.png and x.jpg both want x_40x30.png, so the second must find the first
  // one's output.
  ResizeOptions options{ResizeMode::width, 40, 1080, 50, 90, OutputFormat::Png};
  options.skipExisting = true;
  const std::string x = utf8(folder / "x_40x30.png");
  const std::string z = utf8(folder / "z_40x30.png");
  // A skipped file still reports the size and the path its output has, so these are checked for
  // every kind. The ASSERT leaves just this lambda, not the whole test.
  const auto expectOutcomes = [&](const std::vector<ResizeOutcome>& outcomes,
                                  const std::vector<OutcomeKind>& kinds) {
    ASSERT_EQ(outcomes.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(outcomes[i].kind, kinds[i]) << files[i] << ": " << outcomes[i].message;
      EXPECT_EQ(outcomes[i].newWidth, 40) << files[i];
    }
    EXPECT_EQ(outcomes[0].outputPath, x);
    EXPECT_EQ(outcomes[1].outputPath, x);
    EXPECT_EQ(outcomes[2].outputPath, z);
  };

  // The dry run comes first, while the folder holds no outputs. Its second file is skipped because
  // of a file that was just planned, so the run has to remember the names it planned.
  options.writeMode = WriteMode::dryRun;
  expectOutcomes(ResizeOps::resize(files, options).get(),
                 {OutcomeKind::resized, OutcomeKind::skipped, OutcomeKind::resized});
  options.writeMode = WriteMode::write;
  // The same kinds as in the dry run, now from real files, which also shows that the dry run wrote
  // nothing: otherwise the first file would be skipped.
  expectOutcomes(ResizeOps::resize(files, options).get(),
                 {OutcomeKind::resized, OutcomeKind::skipped, OutcomeKind::resized});
  const std::set<std::string> written = {"x.png", "x.jpg", "z.ppm", "x_40x30.png", "z_40x30.png"};
  EXPECT_EQ(entriesOf(folder.path()), written);

  const std::vector<ResizeOutcome> again = ResizeOps::resize(files, options).get();
  expectOutcomes(again, {OutcomeKind::skipped, OutcomeKind::skipped, OutcomeKind::skipped});
  // For a skipped file the new size is that of the output already on the disk.
  EXPECT_EQ(again[2].newBytes, static_cast<std::int64_t>(fs::file_size(pathFromUtf8(z))));
  EXPECT_EQ(entriesOf(folder.path()), written);
}

}  // namespace
}  // namespace photo_scaler

namespace photo_scaler {
namespace {

// Copies of real samples in a fresh folder, with a photo-sized JPEG and PNG made here.
std::vector<std::string> samplesIn(const TempDir& folder, std::initializer_list<const char*> samples) {
  std::vector<std::string> files;
  for (const char* sample : samples) {
    const fs::path source = testing_support::testdataRoot() / sample;
    // A sample that is not there is left out, so callers go by the size of the returned list. The
    // paths come back in the order of the samples, with large.jpg last.
    if (!fs::exists(source)) continue;
    files.push_back(utf8(folder / source.filename().string()));
    fs::copy_file(source, files.back());
  }
  writeBytes(folder / "large.jpg", jpegOf(2600, 1700));
  files.push_back(utf8(folder / "large.jpg"));
  return files;
}

TEST(SeveralSizesTest, EachOutputIsWhatARunOfItsSizeAloneWrites) {
  REQUIRE_TESTDATA();
  TempDir inputs;
  const std::vector<std::string> files = samplesIn(
      inputs, {"jpeg/flower.jpg", "exif-orientation/Portrait_6.jpg", "png/hopper.png", "webp/flower2.webp",
               "gif/dispose_bgnd.gif"});
  struct Case {
    const char* name;
    ResizeOptions options;
  };
  Case cases[] = {
      {"widths", {ResizeMode::width, 300, 0, 0, 85}},
      {"boxes, as WebP", {ResizeMode::fit, 400, 400, 0, 90, OutputFormat::WebP}},
      {"percents", {ResizeMode::percent, 0, 0, 50, 90}},
  };
  // Each mode uses its own field of width, height and percent. Together with the size in the
  // options these rows ask for three, two and three outputs per file.
  cases[0].options.moreSizes = {{120, 0, 0}, {40, 0, 0}};
  cases[1].options.moreSizes = {{200, 50, 0}};
  cases[2].options.moreSizes = {{0, 0, 10}, {0, 0, 100}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TempDir together;
    ResizeOptions options = test.options;
    options.outputFolder.path = utf8(together.path());
    const std::vector<ResizeOutcome> outcomes = ResizeOps::resize(files, options).get();
    // One set of options per size, in the order of the outputs; each is run alone below to give
    // the expected result.
    const std::vector<ResizeOptions> sizes = eachSize(options);
    ASSERT_EQ(outcomes.size(), files.size() * sizes.size());
    for (std::size_t size = 0; size < sizes.size(); ++size) {
      // A fresh folder for each size, so an output of an earlier size cannot push a name on to the
      // next number.
      TempDir alone;
      ResizeOptions one = sizes[size];
      one.outputFolder.path = utf8(alone.path());
      const std::vector<ResizeOutcome> singles = ResizeOps::resize(files, one).get();
      for (std::size_t file = 0; file < files.size(); ++file) {
        // The outcomes go file by file, with all sizes of a file together: with three sizes, size
        // 1 of file 2 is at 2 * 3 + 1 = 7.
        const ResizeOutcome& outcome = outcomes[file * sizes.size() + size];
        const ResizeOutcome& single = singles[file];
        ASSERT_TRUE(outcome.resized()) << files[file] << ": " << outcome.message;
        EXPECT_EQ(outcome.path, files[file]);
        EXPECT_EQ(Dims(outcome.newWidth, outcome.newHeight), Dims(single.newWidth, single.newHeight)) << files[file];
        // Without a byte limit no quality had to be looked for, so none is reported.
        EXPECT_EQ(outcome.quality, std::nullopt);
        // The same name but for the folder.
        EXPECT_EQ(fs::path(*outcome.outputPath).filename(), fs::path(*single.outputPath).filename())
            << files[file] << " at size " << size;
        EXPECT_EQ(readBytes(pathFromUtf8(*outcome.outputPath)), readBytes(pathFromUtf8(*single.outputPath)))
            << files[file] << " at size " << size;
      }
    }
  }
}

TEST(SeveralSizesTest, SizesThatComeToOnePixelSizeMakeOneOutput) {
  TempDir folder;
  writeBytes(folder / "a.png", pngOf(800, 600));
  const auto names = [](const std::vector<ResizeOutcome>& outcomes) {
    std::vector<std::string> found;
    // An outcome without an output gives an empty name, so the comparison shows the gap and no
    // empty optional is read.
    for (const ResizeOutcome& outcome : outcomes) found.push_back(fs::path(outcome.outputPath.value_or("")).filename().string());
    return found;
  };

  // Planned: a width asked twice.
  ResizeOptions plan{ResizeMode::width, 400, 0, 0, 90};
  plan.moreSizes = {{100, 0, 0}, {400, 0, 0}};
  plan.writeMode = WriteMode::dryRun;
  // 400 is asked twice but gives one outcome, in the place where it was first asked; the order is
  // not by size.
  EXPECT_EQ(names(ResizeOps::resize({utf8(folder / "a.png")}, plan).get()),
            (std::vector<std::string>{"a_400x300.png", "a_100x75.png"}));
  // Just the input is in the folder, as a dry run writes nothing.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);

  // Written: two boxes larger than the picture, which is copied into the output folder once.
  TempDir out;
  ResizeOptions boxes{ResizeMode::fit, 1920, 1080, 0, 90};
  // 800x600 fits in both larger boxes and is not enlarged, so both come to 800x600. The box of
  // 400x400 gives 400x300.
  boxes.moreSizes = {{1280, 720, 0}, {400, 400, 0}};
  boxes.outputFolder.path = utf8(out.path());
  const std::vector<ResizeOutcome> outcomes = ResizeOps::resize({utf8(folder / "a.png")}, boxes).get();
  EXPECT_EQ(names(outcomes), (std::vector<std::string>{"a_800x600.png", "a_400x300.png"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), fs::directory_iterator()), 2);

  // Run again to go on where it ended: each output found once.
  boxes.skipExisting = true;
  // Sizes that fall together must do so here too, or the second box would report the same skipped
  // output again.
  const std::vector<ResizeOutcome> again = ResizeOps::resize({utf8(folder / "a.png")}, boxes).get();
  EXPECT_EQ(names(again), (std::vector<std::string>{"a_800x600.png", "a_400x300.png"}));
  for (const ResizeOutcome& outcome : again) EXPECT_EQ(outcome.kind, OutcomeKind::skipped);
}

TEST(ByteLimitTest, OutputsStayWithinTheLimitAndSayTheirQuality) {
  TempDir folder;
  writeBytes(folder / "a.jpg", jpegOf(1600, 1200));
  writeBytes(folder / "a.png", pngOf(1600, 1200));
  ResizeOptions options{ResizeMode::width, 800, 0, 0, 90};
  const std::vector<std::string> files{utf8(folder / "a.jpg"), utf8(folder / "a.png")};
  const std::vector<ResizeOutcome> plain = ResizeOps::resize(files, options).get();
  for (const ResizeOutcome& outcome : plain) ASSERT_TRUE(outcome.resized()) << outcome.message;

  // Roomy: the output of no limit, its quality said for the lossy one only.
  options.maxBytes = std::max(plain[0].newBytes, plain[1].newBytes) * 2;
  const std::vector<ResizeOutcome> roomy = ResizeOps::resize(files, options).get();
  // The outputs lie beside the earlier ones under numbered names, so the bytes are what is
  // compared.
  EXPECT_EQ(readBytes(pathFromUtf8(*roomy[0].outputPath)), readBytes(pathFromUtf8(*plain[0].outputPath)));
  EXPECT_EQ(roomy[0].quality, 90);
  EXPECT_EQ(readBytes(pathFromUtf8(*roomy[1].outputPath)), readBytes(pathFromUtf8(*plain[1].outputPath)));
  EXPECT_EQ(roomy[1].quality, std::nullopt);

  // Tight: each within the limit, the name giving the size it ended at.
  options.maxBytes = plain[1].newBytes / 4;
  for (const ResizeOutcome& outcome : ResizeOps::resize(files, options).get()) {
    ASSERT_TRUE(outcome.resized()) << outcome.message;
    EXPECT_LE(outcome.newBytes, options.maxBytes);
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(pathFromUtf8(*outcome.outputPath))), outcome.newBytes);
    // The name must give the size that was really written, not the 800 that was asked for.
    EXPECT_NE(outcome.outputPath->find(std::to_string(outcome.newWidth) + "x" + std::to_string(outcome.newHeight)),
              std::string::npos);
  }
}

TEST(ByteLimitTest, AnOutputShrunkToFitIsFoundAgainBySkipExisting) {
  TempDir folder;
  writeBytes(folder / "a.jpg", jpegOf(1600, 1200));
  ResizeOptions options{ResizeMode::width, 800, 0, 0, 90};
  // So small a limit that lowering the quality alone does not reach it; the width has to shrink
  // too.
  options.maxBytes = 3000;
  options.skipExisting = true;
  const std::vector<std::string> files{utf8(folder / "a.jpg")};
  const ResizeOutcome first = ResizeOps::resize(files, options).get().at(0);
  ASSERT_TRUE(first.resized()) << first.message;
  // A condition of the test: were the width still 800, the next run would find the output by its
  // planned name and prove nothing.
  ASSERT_LT(first.newWidth, 800);
  // The file on the disk carries the shrunk size in its name, so the run cannot find it by the
  // asked size alone.
  const ResizeOutcome again = ResizeOps::resize(files, options).get().at(0);
  EXPECT_EQ(again.kind, OutcomeKind::skipped);
  EXPECT_EQ(again.outputPath, first.outputPath);
  // Nothing was encoded this time, so there is no quality to tell.
  EXPECT_EQ(again.quality, std::nullopt);
}

TEST(ByteLimitTest, AFileThatCannotFitFailsAndWritesNothing) {
  TempDir folder;
  TempDir outputs;
  writeBytes(folder / "a.png", pngOf(400, 300));
  ResizeOptions options{ResizeMode::width, 200, 0, 0, 90};
  options.moreSizes = {{100, 0, 0}};
  // Even a tiny PNG needs more than 50 bytes for its signature and its chunks, so no size can
  // help.
  options.maxBytes = 50;
  options.outputFolder.path = utf8(outputs.path());
  const std::vector<ResizeOutcome> outcomes = ResizeOps::resize({utf8(folder / "a.png")}, options).get();
  // Two sizes were asked for, but a file that fails gives a single outcome.
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_TRUE(outcomes[0].failed());
  EXPECT_EQ(outcomes[0].message, "does not fit in 50 bytes, not even at 16x12");
  // No output of either size may be left, nor a temporary file.
  EXPECT_TRUE(fs::is_empty(outputs.path()));
}

// A camera's EXIF (a maker note, a thumbnail) can be larger than a small limit by itself.
TEST(ByteLimitTest, AFileWhoseMetadataAloneIsOverTheLimitSaysSo) {
  REQUIRE_TESTDATA();
  TempDir folder;
  const std::vector<std::string> files = samplesIn(folder, {"jpeg/flower.jpg"});
  ResizeOptions options{ResizeMode::width, 100, 0, 0, 90};
  options.maxBytes = 5000;
  // The list also holds large.jpg, which samplesIn adds; the sample is the first entry.
  const ResizeOutcome kept = ResizeOps::resize(files, options).get().at(0);
  EXPECT_TRUE(kept.failed());
  // The message names how far the search went, down to 16x12 and quality 40, and what would still
  // help. The PNG above has no quality and no EXIF, so its message is shorter.
  EXPECT_EQ(kept.message, "does not fit in 5000 bytes, not even at 16x12 and quality 40, unless its EXIF data is left out");
  // The same limit again without the metadata: the picture itself fits, which shows that the EXIF
  // data was what stood in the way.
  options.stripMetadata = true;
  const ResizeOutcome stripped = ResizeOps::resize(files, options).get().at(0);
  ASSERT_TRUE(stripped.resized()) << stripped.message;
  EXPECT_LE(stripped.newBytes, 5000);
}

}  // namespace
}  // namespace photo_scaler
