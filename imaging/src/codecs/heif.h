#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "heif_library.h"
#include "imaging/codec.h"

namespace imaging::codecs {

// libheif's decoded picture, upright, its rows interleaved as libheif delivers them: in the
// reader's format for 8 bits a sample; for more, big-endian at the file's own depth, with alpha
// only when the file has one.
class HeifPlane {
 public:
  // Throws DecodeError when libheif gave no pixels or rows too short for `pixelBytes` a pixel.
  HeifPlane(heif::Picture picture, int pixelBytes, const char* format);

  Size size() const { return size_; }
  const std::uint8_t* row(int y) const { return pixels_ + static_cast<std::size_t>(y) * stride_; }
  // Significant bits of a sample, as libheif gives them.
  int bits() const { return bits_; }
  int pixelBytes() const { return pixelBytes_; }

 private:
  heif::Picture picture_;
  const std::uint8_t* pixels_ = nullptr;
  std::size_t stride_ = 0;
  Size size_;
  int pixelBytes_;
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

  HeifPlane decode() const;
  // The decode in our own frame, deep samples widened to the full 16-bit range.
  Frame decodeFrame() const;

 private:
  heif::Context context_;
  heif::Handle primary_;
  const char* format_;
};

// A deep plane's row widened into `target`, a row of Rgba16.
void widenRow(const HeifPlane& plane, int y, std::uint16_t* target);

}  // namespace imaging::codecs
