#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "imaging/codec.h"
#include "imaging/convert.h"

namespace {

// The bytes as a file serves them, to the decoders that read a file as they decode.
class FileLike final : public imaging::ByteSource {
 public:
  FileLike(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t read(std::uint8_t* into, std::size_t count) override {
    const std::size_t served = std::min(count, size_ - at_);
    if (served > 0) std::memcpy(into, data_ + at_, served);
    at_ += served;
    return served;
  }

  std::vector<std::uint8_t> wholeFile() override { return {data_, data_ + size_}; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace

// Any bytes give an image, nothing, or a DecodeError; the header probe gives a size or nothing and
// never throws. Every other exception escapes and is a finding, as are the sanitizers' reports,
// timeouts and allocations past the memory limit.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)imaging::probeSize(imaging::Bytes(data, size));
  try {
    const std::optional<imaging::Image> image = imaging::decodeAny(imaging::Bytes(data, size));
    if (image)
      for (const imaging::Frame& frame : image->frames)
        if (frame.pixels.size() != frame.stride() * static_cast<std::size_t>(frame.height)) __builtin_trap();
  } catch (const imaging::DecodeError&) {
  }
  // A PNG's rows also go straight into the resampler, past the whole decode; a JPEG's and a PNG's
  // also as they are read from a file.
  const auto thumbnail = [](imaging::Size) { return imaging::Size{7, 5}; };
  const bool png = size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0;
  const bool jpeg = size >= 3 && std::memcmp(data, "\xFF\xD8\xFF", 3) == 0;
  if (png) {
    try {
      (void)imaging::convert(imaging::Bytes(data, size), thumbnail, {imaging::OutputFormat::Bmp, 90});
    } catch (const imaging::DecodeError&) {
    }
  }
  if (png || jpeg) {
    FileLike file(data, size);
    try {
      (void)imaging::convert(file, thumbnail, {imaging::OutputFormat::Bmp, 90});
    } catch (const imaging::DecodeError&) {
    }
  }
  return 0;
}
