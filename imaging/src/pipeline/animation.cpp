#include "pipeline/animation.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "encoders/frame_sink.h"
#include "imaging/resample.h"
#include "pipeline/output_metadata.h"
#include "resample_rows.h"

namespace imaging {

namespace {

// The source rows that differ between two frames of one size and format; empty when none do.
RowRange changedRows(const Frame& before, const Frame& now) {
  RowRange rows{now.height, 0};
  for (int y = 0; y < now.height; ++y) {
    if (std::memcmp(before.row(y), now.row(y), now.stride()) == 0) continue;
    rows.first = std::min(rows.first, y);
    rows.end = y + 1;
  }
  return rows.first < rows.end ? rows : RowRange{0, 0};
}

// Resamples the frames of an animation in turn, as resize() does each. Most frames change only
// in part, and a target row reads a few source rows only, so just the rows that read a changed
// source row are made again over the frame before; that is what the whole resample gives too.
class FrameResampler {
 public:
  explicit FrameResampler(Size target) : target_(target) {}

  const Frame& next(Frame frame) {
    const bool follows = !source_.pixels.empty() && frame.format == source_.format && frame.format != PixelFormat::Indexed8 &&
                         frame.width == source_.width && frame.height == source_.height;
    if (follows) {
      const RowRange changed = changedRows(source_, frame);
      const RowRange rows = targetRowsReading(frame.height, target_.height, changed);
      const std::size_t sourcePixels = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(changed.end - changed.first);
      resampleRows(frame, resampled_, rows, resampleThreads(sourcePixels));
    } else {
      resampled_ = resizeFrame(frame, target_, resampleThreads(static_cast<std::size_t>(frame.width) *
                                                               static_cast<std::size_t>(frame.height)));
    }
    resampled_.delayMs = frame.delayMs;
    source_ = std::move(frame);
    return resampled_;
  }

 private:
  Size target_;
  Frame source_;
  Frame resampled_;
};

}  // namespace

std::vector<std::uint8_t> encodeFrames(codecs::FrameSource& frames, Size source, Size target,
                                       const EncodeOptions& options, const std::stop_token& stop) {
  Image header;
  setOutputMetadata(header, frames.header(), options);
  const std::unique_ptr<FrameSink> sink = animationSink(header, target, options);
  const bool resizing = target != source;
  FrameResampler resampler(target);
  for (std::optional<Frame> frame = frames.next(); frame;) {
    sink->add(resizing ? resampler.next(std::move(*frame)) : *frame);
    if (stop.stop_requested()) throw Cancelled();
    frame = frames.next();
  }
  return sink->finish(frames.header().loopCount);
}

}  // namespace imaging
