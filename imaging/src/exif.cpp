#include "exif.h"

#include <cstring>
#include <optional>

namespace imaging {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::size_t kEntrySize = 12;

// IFD0 of a TIFF structure: where its entries start and how many there are, all inside the payload.
struct Ifd0 {
  bool bigEndian = false;
  std::size_t countOffset = 0;
  std::uint16_t count = 0;
};

std::uint16_t read16(std::span<const std::uint8_t> bytes, std::size_t at, bool bigEndian) {
  return bigEndian ? static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1])
                   : static_cast<std::uint16_t>(bytes[at + 1] << 8 | bytes[at]);
}

std::uint32_t read32(std::span<const std::uint8_t> bytes, std::size_t at, bool bigEndian) {
  const std::uint32_t high = read16(bytes, at, bigEndian);
  const std::uint32_t low = read16(bytes, at + 2, bigEndian);
  return bigEndian ? high << 16 | low : low << 16 | high;
}

std::optional<Ifd0> findIfd0(std::span<const std::uint8_t> exif) {
  if (exif.size() < 8) return std::nullopt;
  Ifd0 ifd;
  if (exif[0] == 'M' && exif[1] == 'M')
    ifd.bigEndian = true;
  else if (!(exif[0] == 'I' && exif[1] == 'I'))
    return std::nullopt;
  if (read16(exif, 2, ifd.bigEndian) != 42) return std::nullopt;
  ifd.countOffset = read32(exif, 4, ifd.bigEndian);
  if (ifd.countOffset > exif.size() - 2) return std::nullopt;
  ifd.count = read16(exif, ifd.countOffset, ifd.bigEndian);
  // Entries past the payload's end are not trusted; a truncated IFD is read as far as it goes.
  const std::size_t room = (exif.size() - ifd.countOffset - 2) / kEntrySize;
  if (ifd.count > room) ifd.count = static_cast<std::uint16_t>(room);
  return ifd;
}

std::size_t entryOffset(const Ifd0& ifd, std::size_t index) { return ifd.countOffset + 2 + index * kEntrySize; }

std::optional<std::size_t> findOrientationEntry(std::span<const std::uint8_t> exif, const Ifd0& ifd) {
  for (std::size_t index = 0; index < ifd.count; ++index)
    if (read16(exif, entryOffset(ifd, index), ifd.bigEndian) == kOrientationTag) return index;
  return std::nullopt;
}

// Where the stored pixel of displayed pixel (0, 0) sits, and how far one step right or down in the
// displayed picture moves in the stored one, in pixels.
struct Walk {
  std::ptrdiff_t origin;
  std::ptrdiff_t stepX;
  std::ptrdiff_t stepY;
};

Walk walkFor(int orientation, std::ptrdiff_t width, std::ptrdiff_t height) {
  const std::ptrdiff_t lastX = width - 1;
  const std::ptrdiff_t lastRow = (height - 1) * width;
  switch (orientation) {
    case 2: return {lastX, -1, width};                    // mirrored left-right
    case 3: return {lastRow + lastX, -1, -width};         // turned half way
    case 4: return {lastRow, 1, -width};                  // mirrored top-bottom
    case 5: return {0, width, 1};                         // transposed
    case 6: return {lastRow, -width, 1};                  // needs a quarter turn clockwise
    case 7: return {lastRow + lastX, -width, -1};         // transversed
    case 8: return {lastX, width, -1};                    // needs a quarter turn anticlockwise
    default: return {0, 1, width};
  }
}

template <std::size_t PixelBytes>
void walkPixels(const Frame& source, Frame& target, const Walk& walk) {
  const std::uint8_t* from = source.pixels.data();
  for (int y = 0; y < target.height; ++y) {
    std::uint8_t* out = target.row(y);
    std::ptrdiff_t at = walk.origin + y * walk.stepY;
    for (int x = 0; x < target.width; ++x, at += walk.stepX, out += PixelBytes)
      std::memcpy(out, from + at * static_cast<std::ptrdiff_t>(PixelBytes), PixelBytes);
  }
}

}  // namespace

int exifOrientation(std::span<const std::uint8_t> exif) {
  const auto ifd = findIfd0(exif);
  if (!ifd) return 1;
  const auto index = findOrientationEntry(exif, *ifd);
  if (!index) return 1;
  // A SHORT value sits in the first two bytes of the entry's value field.
  const int value = read16(exif, entryOffset(*ifd, *index) + 8, ifd->bigEndian);
  return value >= 1 && value <= 8 ? value : 1;
}

void removeExifOrientation(std::vector<std::uint8_t>& exif) {
  const auto ifd = findIfd0(exif);
  if (!ifd) return;
  const auto index = findOrientationEntry(exif, *ifd);
  if (!index) return;
  // Entries are fixed-size and every offset counts from the TIFF header, so closing the gap inside
  // IFD0 moves nothing that anything points to. The next-IFD link follows the entries when present.
  const std::size_t gapStart = entryOffset(*ifd, *index);
  std::size_t tailEnd = entryOffset(*ifd, ifd->count);
  if (tailEnd + 4 <= exif.size()) tailEnd += 4;
  std::memmove(exif.data() + gapStart, exif.data() + gapStart + kEntrySize, tailEnd - gapStart - kEntrySize);
  std::memset(exif.data() + tailEnd - kEntrySize, 0, kEntrySize);
  const std::uint16_t count = static_cast<std::uint16_t>(ifd->count - 1);
  exif[ifd->countOffset] = static_cast<std::uint8_t>(ifd->bigEndian ? count >> 8 : count & 0xFF);
  exif[ifd->countOffset + 1] = static_cast<std::uint8_t>(ifd->bigEndian ? count & 0xFF : count >> 8);
}

Size orientedSize(Size stored, int orientation) {
  return orientation >= 5 && orientation <= 8 ? Size{stored.height, stored.width} : stored;
}

Frame orientFrame(const Frame& frame, int orientation) {
  const Size size = orientedSize({frame.width, frame.height}, orientation);
  Frame result;
  result.width = size.width;
  result.height = size.height;
  result.format = frame.format;
  result.palette = frame.palette;
  result.delayMs = frame.delayMs;
  result.pixels.resize(frame.pixels.size());
  const Walk walk = walkFor(orientation, frame.width, frame.height);
  switch (bytesPerPixel(frame.format)) {
    case 1: walkPixels<1>(frame, result, walk); break;
    case 2: walkPixels<2>(frame, result, walk); break;
    case 3: walkPixels<3>(frame, result, walk); break;
    case 4: walkPixels<4>(frame, result, walk); break;
    case 8: walkPixels<8>(frame, result, walk); break;
    default: walkPixels<16>(frame, result, walk); break;
  }
  return result;
}

void applyExifOrientation(Image& image) {
  const int orientation = exifOrientation(image.exif);
  if (orientation != 1)
    for (Frame& frame : image.frames) frame = orientFrame(frame, orientation);
  removeExifOrientation(image.exif);
}

}  // namespace imaging
