#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "exif.h"

namespace imaging {
namespace {

enum class ByteOrder { Little, Big };

// A TIFF header, IFD0 with Make, Orientation and an Exif-IFD pointer, a link to IFD1, then the
// Make text that the first entry points at.
std::vector<std::uint8_t> sampleExif(ByteOrder order, std::uint16_t orientation) {
  std::vector<std::uint8_t> bytes;
  const auto put16 = [&](std::uint16_t v) {
    if (order == ByteOrder::Big) bytes.insert(bytes.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
    else bytes.insert(bytes.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
  };
  const auto put32 = [&](std::uint32_t v) {
    if (order == ByteOrder::Big) { put16(std::uint16_t(v >> 16)); put16(std::uint16_t(v)); }
    else { put16(std::uint16_t(v)); put16(std::uint16_t(v >> 16)); }
  };
  bytes.insert(bytes.end(), order == ByteOrder::Big ? std::initializer_list<std::uint8_t>{'M', 'M'}
                                                    : std::initializer_list<std::uint8_t>{'I', 'I'});
  put16(42);
  put32(8);                                     // IFD0 right after the header
  put16(3);                                     // three entries
  put16(0x010F); put16(2); put32(6); put32(50);  // Make, ASCII, 6 bytes at offset 50
  put16(0x0112); put16(3); put32(1); put16(orientation); put16(0);
  put16(0x8769); put16(4); put32(1); put32(4242);  // Exif IFD pointer
  put32(1234);                                  // next IFD
  bytes.insert(bytes.end(), {'C', 'a', 'n', 'o', 'n', 0});
  return bytes;
}

class ExifByteOrder : public ::testing::TestWithParam<ByteOrder> {};

TEST_P(ExifByteOrder, ReadsOrientationAndRemovesOnlyThatEntry) {
  std::vector<std::uint8_t> exif = sampleExif(GetParam(), 6);
  ASSERT_EQ(exif.size(), 56u);
  EXPECT_EQ(exifOrientation(exif), 6);

  removeExifOrientation(exif);
  EXPECT_EQ(exifOrientation(exif), 1);
  const bool big = GetParam() == ByteOrder::Big;
  const auto at16 = [&](std::size_t i) { return big ? exif[i] << 8 | exif[i + 1] : exif[i + 1] << 8 | exif[i]; };
  EXPECT_EQ(at16(8), 2);                 // entry count
  EXPECT_EQ(at16(10), 0x010F);           // Make stays first, pointing at the same text
  EXPECT_EQ(at16(18 + (big ? 2 : 0)), 50);
  EXPECT_EQ(at16(22), 0x8769);           // the pointer entry moved up, its value intact
  EXPECT_EQ(at16(30 + (big ? 2 : 0)), 4242);
  EXPECT_EQ(at16(34 + (big ? 2 : 0)), 1234);  // the IFD1 link follows the entries
  EXPECT_EQ(exif[50], 'C');
  EXPECT_EQ(exif.size(), 56u);
}

INSTANTIATE_TEST_SUITE_P(BothOrders, ExifByteOrder, ::testing::Values(ByteOrder::Little, ByteOrder::Big));

TEST(ExifOrientation, OutOfRangeValuesCountAsUpright) {
  for (std::uint16_t value : {0, 9, 0xFFFF}) EXPECT_EQ(exifOrientation(sampleExif(ByteOrder::Little, value)), 1);
}

TEST(ExifOrientation, DamagedPayloadsAreReadSafely) {
  std::vector<std::uint8_t> pointsOutside = sampleExif(ByteOrder::Little, 6);
  pointsOutside[4] = 0xF0;  // IFD0 offset past the end
  std::vector<std::uint8_t> tooManyEntries = sampleExif(ByteOrder::Little, 6);
  tooManyEntries[8] = 0xFF;  // claims 255 entries in a 56-byte payload
  std::vector<std::uint8_t> cutInsideEntries = sampleExif(ByteOrder::Little, 6);
  cutInsideEntries.resize(24);  // the orientation entry is cut off
  const std::vector<std::vector<std::uint8_t>> payloads = {
      {}, {'I', 'I'}, {'X', 'X', 42, 0, 8, 0, 0, 0}, {'I', 'I', 43, 0, 8, 0, 0, 0}, pointsOutside, cutInsideEntries};
  for (std::vector<std::uint8_t> payload : payloads) {
    EXPECT_EQ(exifOrientation(payload), 1);
    const std::vector<std::uint8_t> before = payload;
    removeExifOrientation(payload);
    EXPECT_EQ(payload, before);
  }
  EXPECT_EQ(exifOrientation(tooManyEntries), 6);  // read as far as the payload goes
  removeExifOrientation(tooManyEntries);
  EXPECT_EQ(exifOrientation(tooManyEntries), 1);
}

// Stored 3x2 gray picture 0 1 2 / 3 4 5 and how each orientation displays it.
struct OrientationCase {
  int orientation;
  int width;
  int height;
  std::vector<std::uint8_t> displayed;
};

Frame storedFrame(PixelFormat format) {
  Frame frame = Frame::allocate(3, 2, format);
  const int pixelBytes = bytesPerPixel(format);
  for (int i = 0; i < 6; ++i)
    for (int b = 0; b < pixelBytes; ++b) frame.pixels[i * pixelBytes + b] = static_cast<std::uint8_t>(i * 16 + b);
  return frame;
}

TEST(OrientFrame, EveryOrientationDisplaysTheStoredPixelsAsExif) {
  const OrientationCase cases[] = {
      {1, 3, 2, {0, 1, 2, 3, 4, 5}}, {2, 3, 2, {2, 1, 0, 5, 4, 3}}, {3, 3, 2, {5, 4, 3, 2, 1, 0}},
      {4, 3, 2, {3, 4, 5, 0, 1, 2}}, {5, 2, 3, {0, 3, 1, 4, 2, 5}}, {6, 2, 3, {3, 0, 4, 1, 5, 2}},
      {7, 2, 3, {5, 2, 4, 1, 3, 0}}, {8, 2, 3, {2, 5, 1, 4, 0, 3}},
  };
  for (PixelFormat format : {PixelFormat::Gray8, PixelFormat::Rgb8, PixelFormat::RgbaF32}) {
    const int pixelBytes = bytesPerPixel(format);
    for (const OrientationCase& c : cases) {
      SCOPED_TRACE(c.orientation);
      const Frame turned = orientFrame(storedFrame(format), c.orientation);
      ASSERT_EQ(turned.width, c.width);
      ASSERT_EQ(turned.height, c.height);
      ASSERT_EQ(turned.format, format);
      for (int i = 0; i < 6; ++i)
        for (int b = 0; b < pixelBytes; ++b) EXPECT_EQ(turned.pixels[i * pixelBytes + b], c.displayed[i] * 16 + b);
    }
  }
}

TEST(ApplyExifOrientation, TurnsEveryFrameAndDropsTheTag) {
  Image image;
  image.frames = {storedFrame(PixelFormat::Gray8), storedFrame(PixelFormat::Gray8)};
  image.frames[1].delayMs = 40;
  image.exif = sampleExif(ByteOrder::Big, 8);
  applyExifOrientation(image);
  for (const Frame& frame : image.frames) {
    EXPECT_EQ(frame.width, 2);
    EXPECT_EQ(frame.height, 3);
    EXPECT_EQ(frame.pixels[0], 2 * 16);
  }
  EXPECT_EQ(image.frames[1].delayMs, 40);
  EXPECT_EQ(exifOrientation(image.exif), 1);
  EXPECT_EQ(image.exif[9], 2);  // IFD0 now has two entries
}

}  // namespace
}  // namespace imaging
