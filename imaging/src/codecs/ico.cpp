#include <algorithm>
#include <string>
#include <vector>

#include "codecs/bytes.h"
#include "codecs/decoders.h"
#include "codecs/reader.h"
#include "pixel_convert.h"

// Icons and cursors: a directory of pictures of one subject at several sizes; the largest is the image.
namespace imaging::codecs {

namespace {

constexpr const char* kFormat = "ICO";
constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kFileHeaderSize = 14;  // of a .bmp file, which an icon's bitmap lacks

struct Entry {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint16_t bitCount = 0;
  Bytes data;
};

std::vector<Entry> readDirectory(Reader& reader) {
  reader.skip(4);
  const std::uint16_t count = reader.u16le();
  const std::uint64_t firstData = kHeaderSize + std::uint64_t{count} * kEntrySize;
  std::vector<Entry> entries;
  for (std::uint16_t i = 0; i < count; ++i) {
    Entry entry;
    const std::uint8_t width = reader.u8();
    const std::uint8_t height = reader.u8();
    entry.width = width == 0 ? 256 : width;
    entry.height = height == 0 ? 256 : height;
    reader.skip(4);  // colour count, reserved, planes or hotspot
    entry.bitCount = reader.u16le();
    const std::uint32_t size = reader.u32le();
    const std::uint32_t offset = reader.u32le();
    // Entries that overlap the directory or run past the file are skipped; a damaged entry need not
    // lose the others.
    if (offset >= firstData && size > 0 && offset <= reader.all().size() && size <= reader.all().size() - offset)
      entry.data = reader.all().subspan(offset, size);
    entries.push_back(entry);
  }
  return entries;
}

struct DibHeader {
  std::uint32_t headerSize = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;  // of the colour bitmap; the stored value counts the mask rows too
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;
  std::uint32_t coloursUsed = 0;
};

DibHeader readDibHeader(Reader& reader) {
  DibHeader header;
  header.headerSize = reader.u32le();
  if (header.headerSize < 40) reader.fail("bitmap header of " + std::to_string(header.headerSize) + " bytes");
  header.width = static_cast<std::int32_t>(reader.u32le());
  const auto storedHeight = static_cast<std::int32_t>(reader.u32le());
  reader.skip(2);
  header.bitCount = reader.u16le();
  header.compression = reader.u32le();
  reader.skip(12);
  header.coloursUsed = reader.u32le();
  if (header.width <= 0 || storedHeight <= 0) reader.fail("bitmap with a non-positive size");
  header.height = storedHeight / 2;
  checkPixelLimit(static_cast<std::uint64_t>(header.width), static_cast<std::uint64_t>(header.height), kFormat);
  const std::uint16_t bits = header.bitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    reader.fail("bitmap of " + std::to_string(bits) + " bits per pixel");
  if (header.compression != 0 && header.compression != 3) reader.fail("compressed bitmap");
  return header;
}

std::size_t rowStride(std::uint64_t width, std::uint64_t bits) { return static_cast<std::size_t>((width * bits + 31) / 32 * 4); }

void append16(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}
void append32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  append16(bytes, value & 0xffff);
  append16(bytes, value >> 16);
}

// The colour bitmap goes through the BMP decoder behind a made-up file header; the transparency comes
// from the 32-bit pixels' fourth byte when any is set, otherwise from the 1-bit mask after the colours.
Frame decodeDib(Bytes dib) {
  Reader reader(dib, kFormat);
  const DibHeader header = readDibHeader(reader);
  std::size_t pixelOffset = header.headerSize;
  if (header.bitCount <= 8) {
    const std::uint32_t fullPalette = 1u << header.bitCount;
    const std::uint32_t colours = header.coloursUsed == 0 ? fullPalette : header.coloursUsed;
    if (colours > fullPalette) reader.fail("palette larger than the bit depth allows");
    pixelOffset += colours * 4u;
  } else if (header.compression == 3 && header.headerSize == 40) {
    pixelOffset += 12;  // the channel masks follow the short header
  }
  const auto width = static_cast<std::uint64_t>(header.width);
  const auto height = static_cast<std::size_t>(header.height);
  const std::size_t colourStride = rowStride(width, header.bitCount);
  const std::uint64_t colourSize = std::uint64_t{colourStride} * height;
  if (pixelOffset > dib.size() || colourSize > dib.size() - pixelOffset) reader.fail("bitmap shorter than its size");

  std::vector<std::uint8_t> file{'B', 'M'};
  append32(file, static_cast<std::uint32_t>(kFileHeaderSize + pixelOffset + colourSize));
  append32(file, 0);
  append32(file, static_cast<std::uint32_t>(kFileHeaderSize + pixelOffset));
  file.insert(file.end(), dib.begin(), dib.begin() + static_cast<std::ptrdiff_t>(pixelOffset + colourSize));
  const std::size_t heightField = kFileHeaderSize + 8;
  for (std::size_t i = 0; i < 4; ++i) file[heightField + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(header.height) >> (8 * i));
  const std::optional<Image> colour = decodeBmp(file);
  if (!colour || colour->frames.empty()) reader.fail("bitmap without pixels");
  const Frame& source = colour->frames.front();
  if (source.width != header.width || source.height != header.height) reader.fail("bitmap size changed while decoding");

  Frame frame = toEightBit(source, PixelFormat::Rgba8);

  const Bytes colours = dib.subspan(pixelOffset, static_cast<std::size_t>(colourSize));
  // Rows are stored bottom first.
  const auto storedRow = [&](std::size_t y) { return height - 1 - y; };
  bool alphaFromPixels = false;
  if (header.bitCount == 32 && header.compression == 0) {
    for (std::size_t i = 3; i < colours.size() && !alphaFromPixels; i += 4) alphaFromPixels = colours[i] != 0;
    for (std::size_t y = 0; alphaFromPixels && y < height; ++y)
      for (std::size_t x = 0; x < width; ++x)
        frame.row(static_cast<int>(y))[x * 4 + 3] = colours[storedRow(y) * colourStride + x * 4 + 3];
  }
  const std::size_t maskStride = rowStride(width, 1);
  const std::size_t maskStart = pixelOffset + static_cast<std::size_t>(colourSize);
  // Some writers leave the mask out of 32-bit bitmaps; without it every pixel is opaque.
  if (!alphaFromPixels && dib.size() - maskStart >= maskStride * height) {
    const Bytes mask = dib.subspan(maskStart, maskStride * height);
    for (std::size_t y = 0; y < height; ++y)
      for (std::size_t x = 0; x < width; ++x)
        if (mask[storedRow(y) * maskStride + x / 8] >> (7 - x % 8) & 1) frame.row(static_cast<int>(y))[x * 4 + 3] = 0;
  }
  return frame;
}

// The largest entry inside the file, the deepest of equal ones: the picture an icon is shown as.
Entry largestEntry(Reader& reader) {
  std::vector<Entry> entries = readDirectory(reader);
  std::erase_if(entries, [](const Entry& entry) { return entry.data.empty(); });
  if (entries.empty()) reader.fail("no entry lies inside the file");
  return *std::max_element(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    const std::uint32_t areaA = a.width * a.height;
    const std::uint32_t areaB = b.width * b.height;
    return areaA != areaB ? areaA < areaB : a.bitCount < b.bitCount;
  });
}

}  // namespace

bool sniffIco(Bytes bytes) {
  if (bytes.size() < kHeaderSize + kEntrySize) return false;
  Reader reader(bytes, kFormat);
  const std::uint16_t reserved = reader.u16le();
  const std::uint16_t type = reader.u16le();
  const std::uint16_t count = reader.u16le();
  reader.skip(8);
  const std::uint32_t size = reader.u32le();
  const std::uint32_t offset = reader.u32le();
  return reserved == 0 && (type == 1 || type == 2) && count > 0 && size > 0 &&
         offset >= kHeaderSize + std::uint64_t{count} * kEntrySize;
}

// The directory's sizes stop at 256; the entry's own header tells the real one.
std::optional<Extent> extentIco(Bytes bytes) {
  Reader reader(bytes, kFormat);
  const Entry best = largestEntry(reader);
  if (sniffPng(best.data)) return extentPng(best.data);
  Reader dib(best.data, kFormat);
  const DibHeader header = readDibHeader(dib);
  return Extent{{header.width, header.height}, 1};
}

std::optional<Image> decodeIco(Bytes bytes) {
  Reader reader(bytes, kFormat);
  const Entry best = largestEntry(reader);
  if (sniffPng(best.data)) return decodePng(best.data);
  Image image;
  image.frames.push_back(decodeDib(best.data));
  return image;
}

}  // namespace imaging::codecs
