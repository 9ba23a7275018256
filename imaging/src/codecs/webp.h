#pragma once

#include <cstdint>
#include <vector>

#include "imaging/codec.h"

namespace imaging::codecs {

// A WebP read in two steps, like a JPEG: the container first (size, orientation, metadata, the
// pixel limit), then a still picture's pixels, which libwebp can scale down while decoding.
// Damaged data throws DecodeError. The bytes must outlive the reader.
class WebpReader {
 public:
  explicit WebpReader(Bytes bytes);

  bool isAnimated() const { return animated_; }
  Size storedSize() const { return stored_; }  // the canvas of an animation
  std::uint64_t frameCount() const { return frames_; }  // 1 for a still picture
  int orientation() const;
  const std::vector<std::uint8_t>& exif() const { return exif_; }  // as stored, orientation tag included
  const std::vector<std::uint8_t>& icc() const { return icc_; }

  // The still picture at `size` in its stored orientation, as Rgb8 or Rgba8; a smaller size than
  // the stored one is an area average made by the decoder, colour and alpha each on their own.
  Frame decodeStill(Size size) const;

 private:
  Bytes bytes_;
  Size stored_;
  bool animated_ = false;
  std::uint64_t frames_ = 1;
  bool hasAlpha_ = false;
  std::vector<std::uint8_t> exif_;
  std::vector<std::uint8_t> icc_;
};

}  // namespace imaging::codecs
