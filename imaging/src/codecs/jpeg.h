#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/codec.h"

namespace imaging::codecs {

// A JPEG read in two steps: the header first (size, orientation, metadata, the pixel limit), then
// rows as they are decoded, optionally shrunk on load by the DCT. Damaged data throws DecodeError.
class JpegReader {
 public:
  explicit JpegReader(Bytes bytes);
  // Reads the file as it decodes: `start` is what was read of it already.
  JpegReader(ByteSource& source, Bytes start);
  ~JpegReader();
  JpegReader(const JpegReader&) = delete;
  JpegReader& operator=(const JpegReader&) = delete;

  Size storedSize() const;
  int orientation() const;
  std::vector<std::uint8_t> exif() const;  // as stored, orientation tag included
  std::vector<std::uint8_t> icc() const;
  // What the decoder holds at 1/scaleDenominator for a file of several scans (progressive ones):
  // the DCT coefficients, all of them unless shrunk to 1/4 or 1/8. Zero for a file of one scan,
  // which is decoded as it streams in.
  std::uint64_t heldCoefficientBytes(int scaleDenominator);

  // Begins decoding at 1/scaleDenominator of the stored size (1, 2, 4 or 8).
  void start(int scaleDenominator);
  Size outputSize() const;
  PixelFormat outputFormat() const;  // Gray8 or Rgb8
  // Decodes up to `count` further rows into consecutive rows of `destination`; returns how many.
  int readRows(std::uint8_t* destination, int count);
  // Frees the decoder's buffers (a progressive file holds all its coefficients); metadata is gone too.
  void finish();

 private:
  struct State;
  void readHeader();
  std::unique_ptr<State> state_;
};

// The whole picture, turned upright, with its metadata.
Image decodeWhole(JpegReader& reader);

}  // namespace imaging::codecs
