#include "convert_animation.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "encoders/frame_sink.h"
#include "exif.h"
#include "imaging/resample.h"
#include "resample_rows.h"

namespace imaging {

namespace {

// Outputs that hold only the first frame keep it.
class FirstFrameSink final : public FrameSink {
 public:
  FirstFrameSink(Image header, const EncodeOptions& options) : image_(std::move(header)), options_(options) {}

  void add(const Frame& frame) override {
    if (image_.frames.empty()) image_.frames.push_back(frame);
  }

  std::vector<std::uint8_t> finish(int loopCount) override {
    image_.loopCount = loopCount;
    return encode(std::move(image_), options_);
  }

 private:
  Image image_;
  EncodeOptions options_;
};

std::unique_ptr<FrameSink> sinkFor(const EncodeOptions& options, const Image& header, Size size) {
  switch (options.format) {
    case OutputFormat::Png: return pngAnimationSink(header, size);
    case OutputFormat::WebP:
      return webpAnimationSink(header, size, options.lossyWebp ? std::optional(options.jpgQuality) : std::nullopt);
    default: return std::make_unique<FirstFrameSink>(header, options);
  }
}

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

Image withFrame(Image header, Frame frame) {
  header.frames.push_back(std::move(frame));
  return header;
}

}  // namespace

std::optional<Converted> convertAnimation(codecs::FrameSource& frames, std::uint64_t declaredFrames,
                                          const std::function<Size(Size)>& chooseTarget, const EncodeOptions& options,
                                          SameSize sameSize, const std::stop_token& stop,
                                          const std::function<void()>& inputRead) {
  std::optional<Frame> first = frames.next();
  if (!first) return std::nullopt;
  Converted result{{first->width, first->height}, {}, {}};
  result.target = chooseTarget(result.source);
  const bool resizing = result.target != result.source;
  const bool encoding = resizing || sameSize == SameSize::encode;
  const bool keepsOne = !keepsEveryFrame(options.format);
  // The frames after the first are decoded only to be written, or to find damage in a file that
  // keeps its size; a picture of one frame needs none of them.
  const bool firstOnly = keepsOne && declaredFrames > 1;
  const auto nextFrame = [&] {
    if (stop.stop_requested()) throw Cancelled();
    return frames.next();
  };

  std::optional<Frame> second = firstOnly ? std::nullopt : nextFrame();
  if (!firstOnly && !second) {
    // A lone picture is an image like any other, a palette one included.
    Image image = withFrame(frames.header(), std::move(*first));
    if (inputRead) inputRead();
    if (resizing)
      result.encoded = encode(resize(image, result.target.width, result.target.height), options);
    else if (encoding)
      result.encoded = encode(std::move(image), options);
    return result;
  }

  Image header = frames.header();
  if (resizing) removeExifOrientation(header.exif);
  if (options.stripMetadata) header.exif.clear();
  std::unique_ptr<FrameSink> sink = encoding ? sinkFor(options, header, result.target) : nullptr;
  bool added = false;
  FrameResampler resampler(result.target);
  const auto pass = [&](Frame frame) {
    if (!sink || (keepsOne && added)) return;
    sink->add(resizing ? resampler.next(std::move(frame)) : frame);
    added = true;
  };
  pass(std::move(*std::exchange(first, std::nullopt)));
  if (!firstOnly) {
    pass(std::move(*std::exchange(second, std::nullopt)));
    while (std::optional<Frame> frame = nextFrame()) pass(std::move(*frame));
  }
  if (sink) result.encoded = sink->finish(frames.header().loopCount);
  return result;
}

}  // namespace imaging
