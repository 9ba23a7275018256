/*
 * Each function takes its JPEG by value, locates a marker segment, edits the bytes in place and
 * returns them; a missing marker ends in a runtime_error.
 */
#include "testing/damaged_jpeg.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <stdexcept>

namespace testing_support {

namespace {

// Where the first segment with one of the markers `codes` starts, at its 0xFF: walked segment by
// segment, since an Exif thumbnail holds markers of its own.
std::size_t segmentAt(const std::vector<std::uint8_t>& bytes, std::initializer_list<std::uint8_t> codes) {
  // The walk starts past the two-byte start marker. A big-endian length counts its own two bytes
  // but not the marker's, hence the extra 2: length 0x0010 moves on by 18.
  for (std::size_t at = 2; at + 3 < bytes.size() && bytes[at] == 0xFF;
       at += 2 + (std::size_t{bytes[at + 2]} << 8 | bytes[at + 3]))
    if (std::find(codes.begin(), codes.end(), bytes[at + 1]) != codes.end()) return at;
  throw std::runtime_error("no such segment in the JPEG");
}

}  // namespace

std::vector<std::uint8_t> splicedShort(std::vector<std::uint8_t> jpeg) {
  const std::size_t scan = segmentAt(jpeg, {0xDA});
  const std::size_t data = scan + 2 + (std::size_t{jpeg[scan + 2]} << 8 | jpeg[scan + 3]);
  // Of 1000 bytes after the scan header 250 stay; the old end marker goes with the rest, so a new
  // one is appended.
  jpeg.resize(data + (jpeg.size() - data) / 4);
  jpeg.insert(jpeg.end(), {0xFF, 0xD9});
  return jpeg;
}

std::vector<std::uint8_t> heightInflated(std::vector<std::uint8_t> jpeg) {
  const std::size_t frame = segmentAt(jpeg, {0xC0, 0xC1, 0xC2});
  // The height follows the marker, length and precision byte: 0x01 0x2C (300) becomes 0x02 0x58
  // (600).
  const unsigned height = (unsigned{jpeg[frame + 5]} << 8 | jpeg[frame + 6]) * 2;
  jpeg[frame + 5] = static_cast<std::uint8_t>(height >> 8);
  jpeg[frame + 6] = static_cast<std::uint8_t>(height);
  return jpeg;
}

std::vector<std::uint8_t> restartLost(std::vector<std::uint8_t> jpeg) {
  // Searching from the scan on keeps an equal byte pair in earlier metadata from matching.
  const auto data = jpeg.begin() + static_cast<std::ptrdiff_t>(segmentAt(jpeg, {0xDA}));
  const std::uint8_t restart[] = {0xFF, 0xD0};
  const auto found = std::search(data, jpeg.end(), std::begin(restart), std::end(restart));
  if (found == jpeg.end()) throw std::runtime_error("no restart marker in the JPEG");
  jpeg.erase(found, found + 2);
  return jpeg;
}

}  // namespace testing_support
