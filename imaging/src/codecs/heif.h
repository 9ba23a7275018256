#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "heif_library.h"
#include "imaging/codec.h"

namespace imaging::codecs {

// libheif's decoded picture, upright, in libheif's own layout: R, G and B planes, or interleaved
// with alpha, the deeper samples at the file's own depth. Rows are made one at a time in ours.
class DecodedHeif {
 public:
  // Throws DecodeError when libheif gave no pixels or too few of them.
  DecodedHeif(heif::Picture picture, PixelFormat pixelFormat, const char* format);

  Size size() const { return size_; }
  // Row y in the reader's format, written to `row`; deep samples widened to the full 16-bit range.
  void readRow(int y, std::uint8_t* row) const;

 private:
  struct Plane {
    const std::uint8_t* pixels = nullptr;
    std::size_t stride = 0;
  };
  heif::Picture picture_;
  PixelFormat pixelFormat_;
  std::vector<Plane> planes_;  // R, G, B; or one interleaved with alpha
  Size size_;
  int bits_ = 8;
};

// The primary image of a HEIF or AVIF file read in two steps: the boxes first (upright size,
// metadata, the pixel limit), then libheif's decode. `format` ("HEIF", "AVIF") names the file in
// errors. Damaged data throws DecodeError.
class HeifReader {
 public:
  HeifReader(Bytes bytes, const char* format);

  // After the file's own transformations (crop, rotation, mirror), which libheif applies.
  Size size() const;
  // What the decode delivers: Rgb8, Rgba8, or Rgba16 for more than 8 bits a sample (Rgba16 is
  // the one deep colour format, so deep pictures come with an opaque alpha if need be).
  PixelFormat format() const;
  // Without the orientation entry: it only echoes the transformations libheif applies.
  std::vector<std::uint8_t> exif() const;
  std::vector<std::uint8_t> icc() const;

  DecodedHeif decode() const;
  // The decode in our own frame, deep samples widened to the full 16-bit range.
  Frame decodeFrame() const;

 private:
  heif::Context context_;
  heif::Handle primary_;
  const char* format_;
};

}  // namespace imaging::codecs
