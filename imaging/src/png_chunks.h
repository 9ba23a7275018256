#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace imaging {

// Appends a number the way PNG stores every number: four bytes, big-endian.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t value);

// Appends one chunk: the data's length, the four-letter type, the data and the CRC of type and data.
void appendPngChunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data);

// Replaces the data of the chunk that starts at `at` with as many other bytes, and its CRC.
void rewritePngChunkData(std::vector<std::uint8_t>& out, std::size_t at, std::span<const std::uint8_t> data);

}  // namespace imaging
