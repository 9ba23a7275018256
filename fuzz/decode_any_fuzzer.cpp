#include <cstddef>
#include <cstdint>
#include <optional>

#include "imaging/codec.h"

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
  return 0;
}
