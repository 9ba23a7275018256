#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "imaging/codec.h"
#include "imaging/image.h"

namespace imaging::fixtures {

// A frame whose every sample differs from its neighbours, so swapped channels, flipped rows or
// lost padding show up. seed varies the content between frames of an animation.
Frame patternFrame(int width, int height, PixelFormat format, int seed = 0);

Image singleFrameImage(Frame frame);

// The frame as RGBA8 bytes in hex, the way Pillow prints im.convert("RGBA").tobytes().hex().
std::string rgbaHex(const Frame& frame);

// As the pipeline reads a file: a whole-file source over bytes.
class HeldBytes final : public ByteSource {
 public:
  explicit HeldBytes(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::size_t read(std::uint8_t* into, std::size_t count) override {
    const std::size_t n = std::min(count, bytes_.size() - at_);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), n, into);
    at_ += n;
    return n;
  }
  std::vector<std::uint8_t> wholeFile() override { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

}  // namespace imaging::fixtures
