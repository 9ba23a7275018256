/*
 * Writes PNG chunks into a byte buffer, computing each CRC over the type and data but not over the
 * length.
 */
#include "png_chunks.h"

#include <algorithm>

#include <zlib.h>

namespace imaging {

void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void appendPngChunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
  putU32(out, static_cast<std::uint32_t>(data.size()));
  // Kept as an index because the inserts may move the buffer.
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  putU32(out, static_cast<std::uint32_t>(crc32_z(0, out.data() + typeAt, data.size() + type.size())));
}

// The data must be as long as the chunk's old data, since the length field is left as it is. For a
// chunk at 8 with 13 bytes of data, the type is at 12, the data at 16 and the CRC at 29.
void rewritePngChunkData(std::vector<std::uint8_t>& out, std::size_t at, std::span<const std::uint8_t> data) {
  constexpr std::size_t kLengthAndType = 8;
  std::copy(data.begin(), data.end(), out.begin() + static_cast<std::ptrdiff_t>(at + kLengthAndType));
  const std::uint8_t* typeAndData = out.data() + at + 4;
  const auto crc = static_cast<std::uint32_t>(crc32_z(0, typeAndData, 4 + data.size()));
  for (int i = 0; i < 4; ++i)
    out[at + kLengthAndType + data.size() + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
}

}  // namespace imaging
