/*
 * Encodes small generated pictures, and a few sample photos, as JPEG, PNG, WebP and BMP and checks
 * the result with readers that do not belong to the encoders. The usual path is a fixture frame
 * wrapped in an Image, encoded, written to a temporary directory and read back by Pillow or a
 * command line tool, whose report is compared with values computed from the source frame. Other
 * tests look at the bytes directly: the PNG ones join the IDAT chunks and inflate them with zlib.
 * Tests that start outside tools name them first through the REQUIRE macros.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "external_tools.h"
#include "image_fixtures.h"
#include "imaging/codec.h"
#include "imaging/encode.h"
#include "testing/testdata.h"

namespace imaging {
namespace {

using fixtures::patternFrame;
using fixtures::rgbaHex;
using fixtures::singleFrameImage;
using testing_tools::runPillow;
using testing_tools::runTool;
using testing_tools::PillowView;
using testing_tools::readWithPillow;
using testing_tools::sha256Hex;

// A minimal big-endian TIFF structure with no entries: enough for readers to accept it as EXIF.
const std::vector<std::uint8_t> kExif = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0};

// Larger than one JPEG segment, so the profile has to be split.
std::vector<std::uint8_t> largeIcc() {
  // A JPEG segment has a 16-bit length, so 100000 bytes need at least two.
  std::vector<std::uint8_t> icc(100000);
  // The i / 251 term keeps the bytes from repeating every 256: byte 0 is 0 and byte 256 is 1.
  // Pieces joined in the wrong order therefore show up in the hash.
  for (std::size_t i = 0; i < icc.size(); ++i) icc[i] = static_cast<std::uint8_t>(i * 13 + i / 251);
  return icc;
}

std::filesystem::path writeTemp(const testing_support::TempDir& dir, const std::string& name,
                                const std::vector<std::uint8_t>& bytes) {
  testing_support::writeBytes(dir / name, bytes);
  return dir / name;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream stream(text);
  // getline drops the newline, so text ending in one gives no extra empty line, and empty text
  // gives no lines.
  for (std::string line; std::getline(stream, line);) out.push_back(line);
  return out;
}

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
  // The casts come before the shifts because a byte is promoted to signed int, where a value of
  // 128 or more shifted by 24 would reach the sign bit. The bytes 0, 0, 1, 0 give 256.
  return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
         static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}

// ---- JPEG -------------------------------------------------------------------------------------

TEST(JpegEncoderTest, WritesBaselineFullResolutionChromaWithExifAndSplitIcc) {
  REQUIRE_PILLOW();
  Image image = singleFrameImage(patternFrame(41, 23, PixelFormat::Rgb8));
  image.exif = kExif;
  image.icc = largeIcc();
  const std::vector<std::uint8_t> jpeg = encodeJpeg(image, 90);
  testing_support::TempDir dir;
  const auto path = writeTemp(dir, "out.jpg", jpeg);

  // The script prints three lines: the picture's properties, the hash of the reassembled profile
  // and the EXIF bytes in hex. It uses Image without importing it, so runPillow has to supply that
  // name. A run without a result becomes an empty string, which fails the comparison below.
  const std::string out = runPillow(R"(import sys, hashlib
from PIL import JpegImagePlugin
im = Image.open(sys.argv[1])
print(im.mode, im.size, JpegImagePlugin.get_sampling(im), im.info.get('progressive', 0))
print(hashlib.sha256(im.info['icc_profile']).hexdigest())
print(im.info['exif'].hex())
)",
                                    path)
                              .value_or("");
  // Pillow may hand back the segment with its "Exif\0\0" prefix. Built in place: g++ 12 at -O3 sees
  // a false out-of-bounds copy in inserting after a six-byte vector.
  static constexpr std::array<std::uint8_t, 6> kExifPrefix = {'E', 'x', 'i', 'f', 0, 0};
  std::vector<std::uint8_t> exifSegment(kExifPrefix.size() + kExif.size());
  // The inner copy returns the position just after the prefix, and the outer one continues there
  // with the payload.
  std::copy(kExif.begin(), kExif.end(), std::copy(kExifPrefix.begin(), kExifPrefix.end(), exifSegment.begin()));
  std::ostringstream exifHex;
  // Writing the two halves separately keeps leading zeros: 10 becomes 0a. The shift and the mask
  // also yield int, which the stream prints as a number and not as a character.
  for (std::uint8_t byte : exifSegment) exifHex << std::hex << (byte >> 4) << (byte & 15);
  // The first 0 is Pillow's code for 4:4:4 sampling, chroma at full resolution, and the second is
  // the default for a file without the progressive flag.
  EXPECT_EQ(out, "RGB (41, 23) 0 0\n" + sha256Hex(image.icc) + "\n" + exifHex.str() + "\n");

  // Baseline means a SOF0 frame header and no other.
  const std::string bytes(jpeg.begin(), jpeg.end());
  // Searching the whole file for a marker works because entropy-coded data follows an FF byte with
  // a zero or a restart marker, and neighbouring bytes of the test profile differ by 13 or 14
  // modulo 256, so the profile cannot contain either pair. A different profile pattern could break
  // this.
  EXPECT_NE(bytes.find("\xff\xc0"), std::string::npos);
  // FF C2 starts a progressive frame.
  EXPECT_EQ(bytes.find("\xff\xc2"), std::string::npos);
}

TEST(JpegEncoderTest, QualityChangesTheOutputAndDjpegAcceptsIt) {
  REQUIRE_TOOL("djpeg");
  const Image image = singleFrameImage(patternFrame(64, 48, PixelFormat::Rgb8));
  const std::vector<std::uint8_t> low = encodeJpeg(image, 20);
  const std::vector<std::uint8_t> high = encodeJpeg(image, 95);
  // Both files come from the same picture, so the size difference is due to the quality setting
  // alone.
  EXPECT_LT(low.size(), high.size());
  testing_support::TempDir dir;
  const auto path = writeTemp(dir, "out.jpg", high);
  const std::string pnm = runTool("djpeg -pnm '" + path.string() + "'").value_or("");
  // P6 is the colour variant of PNM, followed by the size and the largest sample value. Searching
  // backwards from position 0 can match only at the start, and the empty string of a failed run
  // does not match.
  EXPECT_EQ(pnm.rfind("P6\n64 48\n255\n", 0), 0u);
}

TEST(JpegEncoderTest, AlphaIsCompositedOntoWhiteAndGrayBecomesThreeComponents) {
  REQUIRE_PILLOW();
  Frame transparent = Frame::allocate(16, 16, PixelFormat::Rgba8);  // transparent black everywhere
  Frame gray = Frame::allocate(16, 16, PixelFormat::Gray8);
  std::fill(gray.pixels.begin(), gray.pixels.end(), 100);
  testing_support::TempDir dir;
  const auto transparentPath = writeTemp(dir, "a.jpg", encodeJpeg(singleFrameImage(transparent), 90));
  const auto grayPath = writeTemp(dir, "g.jpg", encodeJpeg(singleFrameImage(gray), 90));
  const std::string probe = "import sys\nim = Image.open(sys.argv[1])\nprint(im.mode, *im.getpixel((8, 8)))\n";
  // Without compositing, the black stored under the zero alpha would show. Exact values can be
  // asked of a lossy format here because a flat picture has no detail to lose.
  EXPECT_EQ(runPillow(probe, transparentPath).value_or(""), "RGB 255 255 255\n");
  // The mode RGB shows that the gray picture was stored with three components.
  EXPECT_EQ(runPillow(probe, grayPath).value_or(""), "RGB 100 100 100\n");
}

// ---- PNG --------------------------------------------------------------------------------------

struct PngCase {
  // Becomes the last part of the test name, so it must be unique among the cases and made of
  // letters, digits or underscores.
  const char* name;
  PixelFormat format;
  // The text pngcheck prints for the colour type. It counts bits per pixel, not per channel, so
  // four channels of 16 bits read as 64-bit.
  const char* pngcheckType;
};

class PngEncoderFormatTest : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngEncoderFormatTest, KeepsTheFormatAndEveryPixel) {
  REQUIRE_PILLOW();
  REQUIRE_TOOL("pngcheck");
  const Frame frame = patternFrame(37, 19, GetParam().format);
  testing_support::TempDir dir;
  const auto path = writeTemp(dir, "out.png", encodePng(singleFrameImage(frame)));

  const std::string check = runTool("pngcheck '" + path.string() + "'").value_or("pngcheck failed");
  EXPECT_NE(check.find(GetParam().pngcheckType), std::string::npos) << check;
  // pngcheck prints OK: for a file in which it found no error, so this covers the chunk structure
  // and checksums as well as the type checked above.
  EXPECT_NE(check.find("OK:"), std::string::npos) << check;
  const PillowView view = readWithPillow(path);
  ASSERT_EQ(view.frames, 1);
  EXPECT_EQ(view.width, 37);
  EXPECT_EQ(view.height, 19);
  // For the two 16-bit formats the test covers the type, the size and the validity of the file,
  // but not the pixel values.
  const bool sixteenBit = frame.format == PixelFormat::Gray16 || frame.format == PixelFormat::Rgba16;
  if (!sixteenBit) {  // Pillow rounds 16 bits its own way
    EXPECT_EQ(view.pixels[0], rgbaHex(frame));
  }
}

// The lambda names the cases after their format instead of numbering them, so a failure reads
// KeepsTheFormatAndEveryPixel/Gray8.
INSTANTIATE_TEST_SUITE_P(
    Formats, PngEncoderFormatTest,
    ::testing::Values(PngCase{"Gray8", PixelFormat::Gray8, "8-bit grayscale"},
                      PngCase{"GrayAlpha8", PixelFormat::GrayAlpha8, "16-bit grayscale+alpha"},
                      PngCase{"Rgb8", PixelFormat::Rgb8, "24-bit RGB"},
                      PngCase{"Rgba8", PixelFormat::Rgba8, "32-bit RGB+alpha"},
                      PngCase{"Indexed8", PixelFormat::Indexed8, "8-bit palette"},
                      PngCase{"Gray16", PixelFormat::Gray16, "16-bit grayscale"},
                      PngCase{"Rgba16", PixelFormat::Rgba16, "64-bit RGB+alpha"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PngEncoderTest, PaletteIndicesPastThePaletteAreWrittenAsTheirBlackNotAsAnInvalidFile) {
  REQUIRE_PILLOW();
  REQUIRE_TOOL("pngcheck");
  Frame frame = patternFrame(16, 4, PixelFormat::Indexed8);
  // PNG does not allow an index beyond the palette, so writing 200 unchanged would make the file
  // invalid.
  frame.pixels[5] = 200;  // the palette has 16 entries
  testing_support::TempDir dir;
  const auto path = writeTemp(dir, "out.png", encodePng(singleFrameImage(frame)));
  const std::string check = runTool("pngcheck '" + path.string() + "'").value_or("pngcheck failed");
  EXPECT_NE(check.find("OK:"), std::string::npos) << check;
  // The expected pixels come from the frame that still holds index 200, so the file has to show
  // what rgbaHex makes of such an index. Using at() raises an exception if Pillow returned no
  // frame.
  EXPECT_EQ(readWithPillow(path).pixels.at(0), rgbaHex(frame));
}

// Every IDAT payload, joined.
std::vector<std::uint8_t> idatStream(const std::vector<std::uint8_t>& png) {
  std::vector<std::uint8_t> stream;
  // The walk starts after the 8-byte signature. A chunk has 12 bytes besides its payload: length,
  // type and checksum at 4 bytes each. IHDR at 8 with 13 bytes of payload thus puts the next chunk
  // at 33. The payloads are joined because one zlib stream may be split between IDAT chunks at any
  // byte.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = bigEndian32(&png[at]);
    if (std::memcmp(&png[at + 4], "IDAT", 4) == 0)
      stream.insert(stream.end(), png.begin() + static_cast<long>(at + 8), png.begin() + static_cast<long>(at + 8 + length));
    at += 12 + length;
  }
  return stream;
}

// The filtered rows an IDAT stream holds.
std::vector<std::uint8_t> inflatedIdat(const std::vector<std::uint8_t>& stream, std::size_t rawSize) {
  // rawSize must be the exact inflated size: a smaller buffer makes uncompress fail, and a larger
  // one is caught by the size comparison.
  std::vector<std::uint8_t> raw(rawSize);
  // zlib reads the buffer's capacity from this variable and writes the number of bytes produced
  // back to it.
  uLongf size = static_cast<uLongf>(raw.size());
  // EXPECT is used because the ASSERT macros return without a value, which does not compile in a
  // function that returns a vector.
  EXPECT_EQ(uncompress(raw.data(), &size, stream.data(), static_cast<uLong>(stream.size())), Z_OK);
  EXPECT_EQ(size, raw.size());
  return raw;
}

TEST(PngEncoderTest, FiltersEveryRowWithPaeth) {
  const Frame frame = patternFrame(300, 200, PixelFormat::Rgb8);
  const std::vector<std::uint8_t> stream = idatStream(encodePng(singleFrameImage(frame)));
  ASSERT_GE(stream.size(), 2u);
  EXPECT_EQ(stream[0], 0x78) << "a zlib stream of Deflate with a 32 KiB window";
  // Read as one big-endian number, the two header bytes must be a multiple of 31: 0x789C is 30876,
  // or 31 times 996.
  EXPECT_EQ((stream[0] << 8 | stream[1]) % 31, 0) << "the zlib header's check bits";

  // PNG puts one filter byte before each row. The sum relies on a stride without padding: 300 RGB
  // pixels take 900 bytes, so a row is 901 and 200 rows are 180200.
  const std::size_t rowBytes = frame.stride() + 1;
  const std::vector<std::uint8_t> raw = inflatedIdat(stream, rowBytes * static_cast<std::size_t>(frame.height));
  // 4 is PNG's number for the Paeth filter, expected on the first row too, although it has no row
  // above it.
  for (int y = 0; y < frame.height; ++y) EXPECT_EQ(raw[static_cast<std::size_t>(y) * rowBytes], 4) << "row " << y;
}

// The compression level was chosen so that photos come out no larger than zlib's level 6 made them.
TEST(PngEncoderTest, PhotosComeOutNoLargerThanAtZlibLevelSix) {
  REQUIRE_TESTDATA();
  for (const char* file : {"jpeg/junk_jpeg_header.jpg", "jpeg/flower.jpg", "jpeg/hopper.jpg", "png/hopper.png"}) {
    SCOPED_TRACE(file);
    const std::optional<Image> image = decodeAny(testing_support::readBytes(testing_support::testdataRoot() / file));
    ASSERT_TRUE(image);
    const std::vector<std::uint8_t> stream = idatStream(encodePng(*image));
    const Frame& frame = image->frames.front();
    // These are the rows as the encoder filtered them. Compressing the same bytes with zlib
    // compares the compression alone and leaves the choice of filter out of it.
    const std::vector<std::uint8_t> raw =
        inflatedIdat(stream, (frame.stride() + 1) * static_cast<std::size_t>(frame.height));
    // compressBound is the worst case for this input, so compress2 cannot run out of room.
    std::vector<std::uint8_t> zlibOutput(compressBound(static_cast<uLong>(raw.size())));
    uLongf zlibSize = static_cast<uLongf>(zlibOutput.size());
    ASSERT_EQ(compress2(zlibOutput.data(), &zlibSize, raw.data(), static_cast<uLong>(raw.size()), 6), Z_OK);
    EXPECT_LE(stream.size(), zlibSize);
  }
}

TEST(PngEncoderTest, CarriesIccProfileAndExif) {
  REQUIRE_PILLOW();
  REQUIRE_TOOL("pngcheck");
  Image image = singleFrameImage(patternFrame(8, 8, PixelFormat::Rgba8));
  image.icc = largeIcc();
  image.exif = kExif;
  testing_support::TempDir dir;
  const auto path = writeTemp(dir, "out.png", encodePng(image));
  // The -v option makes pngcheck list the chunks, which the searches for their names depend on.
  const std::string check = runTool("pngcheck -v '" + path.string() + "'").value_or("pngcheck failed");
  EXPECT_NE(check.find("iCCP"), std::string::npos) << check;
  EXPECT_NE(check.find("eXIf"), std::string::npos) << check;
  EXPECT_NE(check.find("No errors detected"), std::string::npos) << check;
  const PillowView view = readWithPillow(path);
  // PNG stores the profile compressed, so the hash is compared with that of the original profile
  // and not with the chunk's bytes.
  EXPECT_EQ(view.iccHash, sha256Hex(image.icc));
  // Pillow may hand back the segment with its "Exif\0\0" prefix. Built in place: g++ 12 at -O3 sees
  // a false out-of-bounds copy in inserting after a six-byte vector.
  static constexpr std::array<std::uint8_t, 6> kExifPrefix = {'E', 'x', 'i', 'f', 0, 0};
  std::vector<std::uint8_t> exifSegment(kExifPrefix.size() + kExif.size());
  std::copy(kExif.begin(), kExif.end(), std::copy(kExifPrefix.begin(), kExifPrefix.end(), exifSegment.begin()));
  // Both forms are accepted, with and without the prefix, since either one shows that the payload
  // survived.
  EXPECT_TRUE(view.exifHash == sha256Hex(kExif) || view.exifHash == sha256Hex(exifSegment)) << view.exifHash;
}

// The number of delays sets the number of frames: {100, 250, 40} gives three frames of 23 x 17.
// Frame i passes i + 1 to patternFrame, and an empty list gives an image without frames.
Image animation(PixelFormat format, const std::vector<int>& delays, int loopCount) {
  Image image;
  for (std::size_t i = 0; i < delays.size(); ++i) {
    Frame frame = patternFrame(23, 17, format, static_cast<int>(i) + 1);
    frame.delayMs = delays[i];
    image.frames.push_back(std::move(frame));
  }
  image.loopCount = loopCount;
  return image;
}

TEST(PngEncoderTest, SeveralFramesBecomeAnAnimationWithDelaysAndLoopCount) {
  REQUIRE_PILLOW();
  REQUIRE_TOOL("pngcheck");
  const Image image = animation(PixelFormat::Rgba8, {100, 250, 40}, 3);
  testing_support::TempDir dir;
  const auto path = writeTemp(dir, "anim.png", encodePng(image));
  const std::string check = runTool("pngcheck -v '" + path.string() + "'").value_or("pngcheck failed");
  EXPECT_NE(check.find("No errors detected"), std::string::npos) << check;
  // acTL announces the animation and holds its loop count, while fdAT carries the data of frames
  // stored outside IDAT. Finding both shows that the later frames were written.
  EXPECT_NE(check.find("acTL"), std::string::npos) << check;
  EXPECT_NE(check.find("fdAT"), std::string::npos) << check;

  const PillowView view = readWithPillow(path);
  ASSERT_EQ(view.frames, 3);
  EXPECT_EQ(view.loop, "3");
  // APNG stores a delay as a fraction of a second, and Pillow reports it in milliseconds as a
  // floating point number, hence the decimals.
  EXPECT_EQ(view.durations, (std::vector<std::string>{"100.0", "250.0", "40.0"}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(view.pixels[static_cast<std::size_t>(i)], rgbaHex(image.frames[static_cast<std::size_t>(i)])) << i;
}

TEST(PngEncoderTest, FramesThatChangeLittleStoreOnlyTheChangeAndStillShowWhole) {
  REQUIRE_PILLOW();
  REQUIRE_TOOL("pngcheck");
  Image image = animation(PixelFormat::Rgba8, {60, 60, 60, 60}, 0);
  // All frames start out equal to frame 0. The edits below build on one another, so their order
  // matters: each frame is copied from the one before it after that one was changed.
  for (std::size_t i = 1; i < 4; ++i) image.frames[i].pixels = image.frames[0].pixels;
  for (int y = 5; y < 7; ++y)  // frame 1 changes a 3 x 2 patch, frame 2 nothing, frame 3 one corner pixel
    for (int x = 9; x < 12; ++x) image.frames[1].row(y)[x * 4] ^= 0xff;
  image.frames[2].pixels = image.frames[1].pixels;
  image.frames[3].pixels = image.frames[2].pixels;
  // Row 16, column 22 is the last pixel of the 23 x 17 frame, and offset 3 is its alpha. This
  // covers a change of transparency alone, at the very edge of the picture.
  image.frames[3].row(16)[22 * 4 + 3] ^= 0x80;
  const std::vector<std::uint8_t> png = encodePng(image);
  // A full frame has 23 * 17 * 4 = 1564 bytes of pixels before compression. The 400 bytes are the
  // allowance for all three later frames with their chunk overhead.
  EXPECT_LT(png.size(), encodePng(singleFrameImage(image.frames[0])).size() + 400);

  testing_support::TempDir dir;
  const auto path = writeTemp(dir, "small_changes.png", png);
  const std::string check = runTool("pngcheck '" + path.string() + "'").value_or("pngcheck failed");
  EXPECT_NE(check.find("OK:"), std::string::npos) << check;
  const PillowView view = readWithPillow(path);
  ASSERT_EQ(view.frames, 4);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(view.pixels[i], rgbaHex(image.frames[i])) << i;
  // The project's own decoder must rebuild whole frames from the stored changes as well, and here
  // the raw bytes are compared.
  const std::optional<Image> decoded = decodeAny(png);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->frames.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(decoded->frames[i].pixels, image.frames[i].pixels) << i;
}

TEST(PngEncoderTest, FramesOfDifferentFormatsShareOneThatLosesNothing) {
  REQUIRE_PILLOW();
  Image image = animation(PixelFormat::Gray8, {50, 50}, 0);
  // An APNG has one header, and so one colour type, for all its frames, which forces the encoder
  // to find a format that suits both gray and palette pixels.
  image.frames[1] = patternFrame(23, 17, PixelFormat::Indexed8, 2);
  // The assignment above replaced the whole frame, including the delay that animation() had set.
  image.frames[1].delayMs = 50;
  testing_support::TempDir dir;
  const auto path = writeTemp(dir, "mixed.png", encodePng(image));
  const PillowView view = readWithPillow(path);
  ASSERT_EQ(view.frames, 2);
  EXPECT_EQ(view.pixels[0], rgbaHex(image.frames[0]));
  EXPECT_EQ(view.pixels[1], rgbaHex(image.frames[1]));
}

// ---- WebP -------------------------------------------------------------------------------------

TEST(WebpEncoderTest, IsLosslessWithIccAndExifChunks) {
  REQUIRE_PILLOW();
  REQUIRE_TOOL("webpinfo");
  Image image = singleFrameImage(patternFrame(33, 21, PixelFormat::Rgba8));
  image.icc = largeIcc();
  image.exif = kExif;
  testing_support::TempDir dir;
  const auto path = writeTemp(dir, "out.webp", encodeWebp(image));
  const std::string info = runTool("webpinfo '" + path.string() + "'").value_or("webpinfo failed");
  // The pixels are compared exactly further down, which a lossy file would not survive.
  EXPECT_NE(info.find("Format: Lossless"), std::string::npos) << info;
  EXPECT_NE(info.find("Chunk ICCP"), std::string::npos) << info;
  // EXIF is checked by the presence of its chunk, while the profile's content is also compared by
  // hash.
  EXPECT_NE(info.find("Chunk EXIF"), std::string::npos) << info;
  const PillowView view = readWithPillow(path);
  ASSERT_EQ(view.frames, 1);
  EXPECT_EQ(view.pixels[0], rgbaHex(image.frames[0]));
  EXPECT_EQ(view.iccHash, sha256Hex(image.icc));
}

TEST(WebpEncoderTest, OpaqueGrayAndPaletteFramesKeepTheirPixels) {
  REQUIRE_PILLOW();
  for (PixelFormat format : {PixelFormat::Gray8, PixelFormat::Rgb8, PixelFormat::Indexed8, PixelFormat::Rgba16}) {
    const Image image = singleFrameImage(patternFrame(19, 11, format));
    testing_support::TempDir dir;
    const PillowView view = readWithPillow(writeTemp(dir, "out.webp", encodeWebp(image)));
    ASSERT_EQ(view.frames, 1);
    // WebP holds eight bits per channel, so for Rgba16 this also requires the encoder to reduce
    // the samples to the same values as rgbaHex.
    EXPECT_EQ(view.pixels[0], rgbaHex(image.frames[0])) << static_cast<int>(format);
  }
}

TEST(WebpEncoderTest, SeveralFramesBecomeALosslessAnimationWithDelaysAndLoopCount) {
  REQUIRE_PILLOW();
  REQUIRE_TOOL("webpinfo");
  REQUIRE_TOOL("webpmux");
  const Image image = animation(PixelFormat::Rgba8, {100, 250, 40}, 2);
  testing_support::TempDir dir;
  const auto path = writeTemp(dir, "anim.webp", encodeWebp(image));
  const std::string info = runTool("webpinfo '" + path.string() + "'").value_or("webpinfo failed");
  EXPECT_NE(info.find("Chunk ANIM"), std::string::npos) << info;
  // A lossy frame anywhere in the animation would put this text in the report.
  EXPECT_EQ(info.find("Format: Lossy"), std::string::npos) << info;
  // The spaces before the colon are part of webpinfo's column layout and must match exactly.
  EXPECT_NE(info.find("Loop count      : 2"), std::string::npos) << info;
  // Pillow of this age reports each WebP frame's duration one frame late; webpmux lists them.
  std::vector<std::string> durations;
  for (const std::string& line : lines(runTool("webpmux -info '" + path.string() + "'").value_or(""))) {
    std::istringstream fields(line);
    std::string number, width, height, alpha, x, y, duration;
    // A frame line looks like "1: 23 17 yes 0 0 100", with the duration as its seventh field.
    // Lines with fewer fields or a first word without a colon are skipped, and so is the table's
    // heading, which starts with No.: and would otherwise pass. number is not empty once the reads
    // have succeeded, so back() is valid.
    if (fields >> number >> width >> height >> alpha >> x >> y >> duration && number.back() == ':' && number != "No.:")
      durations.push_back(duration);
  }
  EXPECT_EQ(durations, (std::vector<std::string>{"100", "250", "40"}));
  const PillowView view = readWithPillow(path);
  ASSERT_EQ(view.frames, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(view.pixels[static_cast<std::size_t>(i)], rgbaHex(image.frames[static_cast<std::size_t>(i)])) << i;
}

TEST(WebpEncoderTest, RefusesSizesTheFormatCannotHold) {
  // WebP stores dimensions in 14 bits, at most 16383, so this width is the first one too large. A
  // height of 1 keeps the picture small.
  const Image image = singleFrameImage(Frame::allocate(16384, 1, PixelFormat::Rgb8));
  EXPECT_THROW(encodeWebp(image), EncodeError);
}

// ---- BMP --------------------------------------------------------------------------------------

TEST(BmpEncoderTest, OpaqueImagesAre24BitAndAlphaImages32BitWithAlphaKept) {
  REQUIRE_PILLOW();
  // Odd widths need row padding.
  for (PixelFormat format : {PixelFormat::Rgb8, PixelFormat::Gray8, PixelFormat::Rgba8, PixelFormat::Indexed8}) {
    // BMP rows are padded to a multiple of four bytes: 13 pixels of 24 bits take 39 bytes and are
    // stored in 40.
    const Image image = singleFrameImage(patternFrame(13, 7, format));
    const std::vector<std::uint8_t> bmp = encodeBmp(image);
    ASSERT_GE(bmp.size(), 30u);
    // The palette format counts as having alpha because its entries are RGBA.
    const bool alpha = format == PixelFormat::Rgba8 || format == PixelFormat::Indexed8;
    // The bit count sits 14 bytes into the info header, which follows a 14-byte file header. It is
    // little-endian, so its low byte at 28 is enough for 24 and 32.
    EXPECT_EQ(bmp[28], alpha ? 32 : 24);
    testing_support::TempDir dir;
    const PillowView view = readWithPillow(writeTemp(dir, "out.bmp", bmp));
    EXPECT_EQ(view.mode, alpha ? "RGBA" : "RGB");
    ASSERT_EQ(view.frames, 1);
    EXPECT_EQ(view.pixels[0], rgbaHex(image.frames[0])) << static_cast<int>(format);
  }
}

// ---- all formats ------------------------------------------------------------------------------

TEST(EncodeTest, DispatchesOnTheOutputFormatAndWritesTheFirstFrameOnlyWhereTheFormatHasNoAnimation) {
  const Image image = animation(PixelFormat::Rgb8, {10, 10}, 0);
  const auto starts = [](const std::vector<std::uint8_t>& bytes, std::string_view magic) {
    // The length is tested first so that memcmp does not read past the end of a short output.
    return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
  };
  EXPECT_TRUE(starts(encode(image, {OutputFormat::Jpeg, 80}), "\xff\xd8\xff"));
  EXPECT_TRUE(starts(encode(image, {OutputFormat::Png, 80}), "\x89PNG"));
  EXPECT_TRUE(starts(encode(image, {OutputFormat::Bmp, 80}), "BM"));
  const std::vector<std::uint8_t> webp = encode(image, {OutputFormat::WebP, 80});
  EXPECT_TRUE(starts(webp, "RIFF"));
  // Comparing whole files shows that the second frame left no trace, and that dispatching gives
  // the same bytes as calling the encoder directly. It relies on the encoders being deterministic.
  EXPECT_EQ(encode(image, {OutputFormat::Bmp, 80}), encodeBmp(singleFrameImage(image.frames[0])));
  EXPECT_EQ(encode(image, {OutputFormat::Jpeg, 80}), encodeJpeg(singleFrameImage(image.frames[0]), 80));
}

TEST(EncodeTest, AnImageWithoutPixelsIsAnErrorInEveryFormat) {
  // Image{} has no frames, so an encoder has to notice this before it reaches for the first one.
  for (OutputFormat format : {OutputFormat::Jpeg, OutputFormat::WebP, OutputFormat::Bmp, OutputFormat::Png})
    EXPECT_THROW(encode(Image{}, {format, 90}), EncodeError) << static_cast<int>(format);
}

TEST(EncodeTest, FloatFramesAreSrgbEncodedAndClamped) {
  REQUIRE_PILLOW();
  Frame frame = Frame::allocate(2, 1, PixelFormat::RgbaF32);
  // Two RGBA pixels in linear light: the first within range, the second with values above 1 and
  // below 0.
  const float samples[8] = {0.0f, 0.25f, 1.0f, 1.0f, 4.0f, -1.0f, 0.25f, 0.5f};
  // The frame stores its samples as bytes, so the 32 bytes of the floats are copied in as they
  // are.
  std::memcpy(frame.pixels.data(), samples, sizeof samples);
  testing_support::TempDir dir;
  const PillowView view = readWithPillow(writeTemp(dir, "f.png", encodePng(singleFrameImage(frame))));
  ASSERT_EQ(view.frames, 1);
  // One literal per pixel. 0.25 goes through the sRGB curve to 0.537, times 255 is 137 or 89 in
  // hex. 4.0 is clamped to ff and -1.0 to 00. Alpha skips the curve: 0.5 becomes 128, or 80 in
  // hex, where the curve would have given a larger value.
  EXPECT_EQ(view.pixels[0], "0089ffff" "ff008980");
}

}  // namespace
}  // namespace imaging
