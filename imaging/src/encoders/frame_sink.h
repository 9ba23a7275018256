#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "imaging/encode.h"
#include "imaging/image.h"

namespace imaging {

// An animated file written a frame at a time, so a long animation is never held whole.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual void add(const Frame& frame) = 0;
  // The file. The loop count comes last: a GIF may state it after its first frame.
  virtual std::vector<std::uint8_t> finish(int loopCount) = 0;
};

// Animated PNG or animated lossless WebP of frames of `size`, with the EXIF and ICC profile of
// `header` (its frames are not used); exactly the file that encodePng or encodeWebp makes of
// the same frames, when there are two or more of them in RGBA8.
// The sink of an output format that keeps every frame (PNG, WebP), with `header`'s metadata.
std::unique_ptr<FrameSink> animationSink(const Image& header, Size size, const EncodeOptions& options);

std::unique_ptr<FrameSink> pngAnimationSink(const Image& header, Size size);
std::unique_ptr<FrameSink> webpAnimationSink(const Image& header, Size size,
                                             std::optional<int> lossyQuality = std::nullopt);

}  // namespace imaging
