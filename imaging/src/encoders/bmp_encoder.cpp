/*
 * Writes the first frame of an image as an uncompressed BMP, built entirely in memory. The frame
 * is brought to 8-bit RGB or RGBA, and whether it has alpha decides the pixel size, the header
 * version and the compression field together. All sizes are worked out in 64 bits and checked
 * before a byte is written. The headers then go out field by field in file order, and the pixels
 * fill the space behind them.
 */
#include <cstring>
#include <limits>

#include "imaging/encode.h"
#include "pixel_convert.h"

namespace imaging {

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
// Alpha needs the version 5 header: its masks say where alpha is, which common readers honour,
// while a plain 32-bit file is read as having an unused fourth byte.
constexpr std::uint32_t kV5HeaderSize = 124;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kSrgbColourSpace = 0x73524742;  // 'sRGB'
constexpr std::uint32_t kIntentImages = 4;
constexpr std::int32_t kPixelsPerMetre = 2835;          // 72 dpi

class LittleEndianWriter {
 public:
  explicit LittleEndianWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void u16(std::uint16_t value) { bytes(value, 2); }
  void u32(std::uint32_t value) { bytes(value, 4); }
  void zeros(std::size_t count) { out_.insert(out_.end(), count, 0); }

 private:
  void bytes(std::uint32_t value, int count) {
    // Shifting out the lowest byte first gives little-endian output on any host: 0x0102 as two
    // bytes becomes 02 01.
    for (int i = 0; i < count; ++i) out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  std::vector<std::uint8_t>& out_;
};

}  // namespace

std::vector<std::uint8_t> encodeBmp(const Image& image) {
  if (image.frames.empty() || image.width() <= 0 || image.height() <= 0) throw EncodeError("BMP: the image has no pixels");
  const Frame& first = image.frames.front();
  const bool alpha = hasAlpha(eightBitFormatFor(first));
  // Holds the converted pixels when a conversion is needed; `frame` may refer to it, so it has to
  // live until the last row is copied.
  Frame storage;
  const Frame& frame = asEightBit(first, alpha ? PixelFormat::Rgba8 : PixelFormat::Rgb8, storage);

  const std::uint32_t pixelBytes = alpha ? 4 : 3;
  // Rows are padded to a multiple of four bytes: 5 RGB pixels take 15 bytes, and (15 + 3) / 4 * 4
  // gives 16.
  const std::uint64_t rowBytes = (static_cast<std::uint64_t>(frame.width) * pixelBytes + 3) / 4 * 4;
  const std::uint32_t headerSize = alpha ? kV5HeaderSize : kInfoHeaderSize;
  const std::uint32_t pixelOffset = kFileHeaderSize + headerSize;
  const std::uint64_t fileSize = pixelOffset + rowBytes * static_cast<std::uint64_t>(frame.height);
  // The header's size fields are 32 bits wide, so this check has to precede the narrowing casts
  // below.
  if (fileSize > std::numeric_limits<std::uint32_t>::max()) throw EncodeError("BMP: the image is too large for the format");

  std::vector<std::uint8_t> out;
  out.reserve(fileSize);
  LittleEndianWriter write(out);
  out.push_back('B');
  out.push_back('M');
  write.u32(static_cast<std::uint32_t>(fileSize));
  write.u32(0);
  write.u32(pixelOffset);

  write.u32(headerSize);
  write.u32(static_cast<std::uint32_t>(frame.width));
  write.u32(static_cast<std::uint32_t>(frame.height));  // positive: rows stored bottom first
  write.u16(1);
  write.u16(static_cast<std::uint16_t>(pixelBytes * 8));
  write.u32(alpha ? kBiBitfields : kBiRgb);
  write.u32(static_cast<std::uint32_t>(rowBytes * static_cast<std::uint64_t>(frame.height)));
  write.u32(kPixelsPerMetre);
  write.u32(kPixelsPerMetre);
  write.u32(0);  // colours used
  write.u32(0);  // important colours
  if (alpha) {
    // Red, green, blue and alpha masks, in that order. Read as a little-endian number, they put
    // blue in a pixel's first byte and alpha in its last, matching the copy loop.
    write.u32(0x00ff0000);
    write.u32(0x0000ff00);
    write.u32(0x000000ff);
    write.u32(0xff000000);
    write.u32(kSrgbColourSpace);
    write.zeros(36 + 12);  // endpoints and gamma, unused for sRGB
    write.u32(kIntentImages);
    write.zeros(12);       // profile offset, profile size, reserved
  }

  const std::size_t headerBytes = out.size();
  out.resize(fileSize, 0);  // row padding stays zero
  for (int y = 0; y < frame.height; ++y) {
    const std::uint8_t* in = frame.row(y);
    // With a height of 3, source row 0 lands 2 * rowBytes past the headers and row 2 directly
    // behind them.
    std::uint8_t* row = out.data() + headerBytes + static_cast<std::size_t>(frame.height - 1 - y) * rowBytes;
    for (int x = 0; x < frame.width; ++x, in += pixelBytes, row += pixelBytes) {
      row[0] = in[2];
      row[1] = in[1];
      row[2] = in[0];
      if (alpha) row[3] = in[3];
    }
  }
  return out;
}

}  // namespace imaging
