#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/codec.h"

namespace imaging::codecs {

// A PNG's still picture read in two steps: the header first (size, pixel format, metadata, the
// pixel limit), then its rows, so a caller may stream them instead of holding the picture whole.
// Damaged data throws DecodeError.
class PngReader {
 public:
  explicit PngReader(Bytes bytes);
  // Reads the file as it decodes: `start` is what was read of it already.
  PngReader(ByteSource& source, Bytes start);
  ~PngReader();
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  Size size() const;
  // The layout rows come in: palette indices stay Indexed8, 16-bit stays Gray16 or Rgba16.
  PixelFormat format() const;
  std::vector<Rgba> palette() const;  // Indexed8 only
  bool interlaced() const;
  // Whether an animation control chunk precedes the pixel data; only then is the file animated. A
  // file read as it decodes may be, when its pixel data begins beyond the start it was given.
  bool animated() const;
  std::vector<std::uint8_t> exif() const;  // without the "Exif\0\0" prefix, orientation tag included
  std::vector<std::uint8_t> icc() const;

  // The next row, top to bottom, in `format()`; not for interlaced files.
  void readRow(std::uint8_t* destination);
  // Every row at once, interlaced or not; `rows` points to size().height rows.
  void readImage(std::uint8_t** rows);

 private:
  struct State;
  void readHeader();
  [[noreturn]] void fail() const;
  std::unique_ptr<State> state_;
};

}  // namespace imaging::codecs
