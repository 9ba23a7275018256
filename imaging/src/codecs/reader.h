/*
 * Reads little- and big-endian integers and byte ranges from memory for the decoders, reporting
 * failures under the format's name. The typed reads go through take, and take and skip share the
 * check in require, which throws before the position moves.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "imaging/codec.h"

namespace imaging::codecs {

// A bounds-checked cursor over a file's bytes. Every read past the end throws
// DecodeError("invalid <format>: truncated ..."), so decoders never index raw spans themselves.
class Reader {
 public:
  // Keeps the format pointer itself, so the string must outlive the reader; the decoders pass
  // constants.
  Reader(Bytes bytes, const char* format) : bytes_(bytes), format_(format) {}

  std::size_t position() const { return position_; }
  std::size_t remaining() const { return bytes_.size() - position_; }
  Bytes all() const { return bytes_; }

  // The end itself is a valid position, with nothing remaining. Keeping position_ at or below the
  // size stops remaining() from wrapping around.
  void seek(std::uint64_t position) {
    if (position > bytes_.size()) fail("offset past the end of the file");
    position_ = static_cast<std::size_t>(position);
  }
  void skip(std::uint64_t count) { seek(position_ + require(count)); }

  Bytes take(std::uint64_t count) {
    const Bytes taken = bytes_.subspan(position_, require(count));
    position_ += taken.size();
    return taken;
  }

  std::uint8_t u8() { return take(1)[0]; }
  std::uint16_t u16le() { return static_cast<std::uint16_t>(le(2)); }
  std::uint32_t u32le() { return static_cast<std::uint32_t>(le(4)); }
  std::uint64_t u64le() { return le(8); }
  std::uint16_t u16be() { return static_cast<std::uint16_t>(be(2)); }
  std::uint32_t u32be() { return static_cast<std::uint32_t>(be(4)); }

  [[noreturn]] void fail(const std::string& what) const { throw DecodeError(std::string("invalid ") + format_ + ": " + what); }

 private:
  // Compares with what is left instead of adding to the position, so a huge count cannot overflow
  // the check.
  std::size_t require(std::uint64_t count) const {
    if (count > remaining()) fail("truncated data");
    return static_cast<std::size_t>(count);
  }
  std::uint64_t le(int size) {
    const Bytes field = take(static_cast<std::uint64_t>(size));
    std::uint64_t value = 0;
    // Highest byte first: 34 12 gives 0x12, then 0x1234.
    for (int i = size - 1; i >= 0; --i) value = value << 8 | field[static_cast<std::size_t>(i)];
    return value;
  }
  std::uint64_t be(int size) {
    std::uint64_t value = 0;
    for (const std::uint8_t byte : take(static_cast<std::uint64_t>(size))) value = value << 8 | byte;
    return value;
  }

  Bytes bytes_;
  const char* format_;
  std::size_t position_ = 0;
};

// Scales an n-bit unsigned sample to 0..255 with rounding.
inline std::uint8_t scaleTo8(std::uint32_t value, std::uint32_t maxValue) {
  // Needs a nonzero maxValue and a value no larger. For 16 of 31: (4080 + 15) / 31 = 132.
  return static_cast<std::uint8_t>((value * 255u + maxValue / 2) / maxValue);
}

}  // namespace imaging::codecs
