#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "imaging/codec.h"
#include "imaging/convert.h"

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
  // A PNG's rows also go straight into the resampler, past the whole decode.
  if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
    try {
      (void)imaging::convert(imaging::Bytes(data, size), [](imaging::Size) { return imaging::Size{7, 5}; },
                             {imaging::OutputFormat::Bmp, 90});
    } catch (const imaging::DecodeError&) {
    }
  }
  return 0;
}
