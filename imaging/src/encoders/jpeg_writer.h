#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/image.h"

namespace imaging {

// A baseline 4:4:4 JPEG compressed as its rows arrive, so encoding can overlap making them. EXIF
// (when it fits one segment) and ICC are written before the first row. Failures throw EncodeError.
class JpegWriter {
 public:
  JpegWriter(Size size, int quality, const std::vector<std::uint8_t>& exif,
             const std::vector<std::uint8_t>& icc);
  ~JpegWriter();
  JpegWriter(const JpegWriter&) = delete;
  JpegWriter& operator=(const JpegWriter&) = delete;

  // Rows [first, end) of a Gray8 or Rgb8 frame of the writer's width: the picture's next rows, which
  // come top to bottom.
  void write(const Frame& frame, int first, int end);
  // The file, once every row has been written.
  std::vector<std::uint8_t> finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace imaging
