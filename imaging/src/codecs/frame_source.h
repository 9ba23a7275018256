#pragma once

#include <memory>
#include <optional>

#include "imaging/codec.h"

namespace imaging::codecs {

// The frames of an animation, each composited onto the canvas, upright and with its delay, handed
// out one at a time so that a long animation is never held decoded whole.
class FrameSource {
 public:
  FrameSource() = default;
  // Sources hand their own members to the codec libraries by address.
  FrameSource(const FrameSource&) = delete;
  FrameSource& operator=(const FrameSource&) = delete;
  virtual ~FrameSource() = default;

  // The next frame; nothing after the last. Throws DecodeError where the whole decode would.
  virtual std::optional<Frame> next() = 0;

  // The EXIF (without its orientation tag: the frames come upright), the ICC profile and the loop
  // count, without frames. The loop count is final once next() has returned nothing.
  virtual Image header() const = 0;
};

// How much of a decode may be held at once: the whole decode keeps every frame, a frame source
// hands each one on, so only the frames it works on count.
enum class FrameBudget { wholeFile, oneFrame };

// The frames of a GIF, an animated WebP or an animated PNG: nothing for a still WebP or PNG. A GIF
// is always a source: whether its one picture is animated shows only as its images are read.
std::unique_ptr<FrameSource> gifFrames(Bytes bytes, FrameBudget budget);
std::unique_ptr<FrameSource> webpFrames(Bytes bytes, FrameBudget budget);
std::unique_ptr<FrameSource> apngFrames(Bytes bytes, FrameBudget budget);

// The pages of a TIFF that its decode makes frames of, upright, without delays.
std::unique_ptr<FrameSource> tiffPages(Bytes bytes);

}  // namespace imaging::codecs
