#include "convert_animation.h"

#include <memory>
#include <utility>

#include "encoders/frame_sink.h"
#include "exif.h"
#include "imaging/resample.h"

namespace imaging {

namespace {

// Outputs that hold only the first frame keep it; the later frames are still decoded, so damage
// anywhere in the file fails it as the whole decode would.
class FirstFrameSink final : public FrameSink {
 public:
  FirstFrameSink(Image header, const EncodeOptions& options) : image_(std::move(header)), options_(options) {}

  void add(const Frame& frame) override {
    if (image_.frames.empty()) image_.frames.push_back(frame);
  }

  std::vector<std::uint8_t> finish(int loopCount) override {
    image_.loopCount = loopCount;
    return encode(image_, options_);
  }

 private:
  Image image_;
  EncodeOptions options_;
};

std::unique_ptr<FrameSink> sinkFor(const EncodeOptions& options, const Image& header, Size size) {
  switch (options.format) {
    case OutputFormat::Png: return pngAnimationSink(header, size);
    case OutputFormat::WebP: return webpAnimationSink(header, size);
    default: return std::make_unique<FirstFrameSink>(header, options);
  }
}

// One frame resampled the way resize() does it for every frame of an image.
Frame resized(Frame frame, Size target) {
  Image one;
  one.frames.push_back(std::move(frame));
  return std::move(resize(one, target.width, target.height).frames.front());
}

Image withFrame(Image header, Frame frame) {
  header.frames.push_back(std::move(frame));
  return header;
}

}  // namespace

std::optional<Converted> convertAnimation(codecs::FrameSource& frames, const std::function<Size(Size)>& chooseTarget,
                                          const EncodeOptions& options, SameSize sameSize) {
  std::optional<Frame> first = frames.next();
  if (!first) return std::nullopt;
  Converted result{{first->width, first->height}, {}, {}};
  result.target = chooseTarget(result.source);
  const bool resizing = result.target != result.source;
  const bool encoding = resizing || sameSize == SameSize::encode;

  std::optional<Frame> second = frames.next();
  if (!second) {
    // A lone picture is an image like any other, a palette one included.
    Image image = withFrame(frames.header(), std::move(*first));
    if (resizing)
      result.encoded = encode(resize(image, result.target.width, result.target.height), options);
    else if (encoding)
      result.encoded = encode(image, options);
    return result;
  }

  Image header = frames.header();
  if (resizing) removeExifOrientation(header.exif);
  std::unique_ptr<FrameSink> sink = encoding ? sinkFor(options, header, result.target) : nullptr;
  const bool firstOnly = options.format != OutputFormat::Png && options.format != OutputFormat::WebP;
  bool added = false;
  const auto pass = [&](Frame frame) {
    if (!sink || (firstOnly && added)) return;
    sink->add(resizing ? resized(std::move(frame), result.target) : frame);
    added = true;
  };
  pass(std::move(*std::exchange(first, std::nullopt)));
  pass(std::move(*std::exchange(second, std::nullopt)));
  while (std::optional<Frame> frame = frames.next()) pass(std::move(*frame));
  if (sink) result.encoded = sink->finish(frames.header().loopCount);
  return result;
}

}  // namespace imaging
