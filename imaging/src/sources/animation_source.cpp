#include <deque>
#include <utility>

#include "codecs/decoders.h"
#include "pipeline/source.h"

namespace imaging::sources {

namespace {

// Frames decoded already, handed out again before the rest of the source they came from.
class Replayed final : public codecs::FrameSource {
 public:
  Replayed(std::deque<Frame> decoded, codecs::FrameSource& rest) : decoded_(std::move(decoded)), rest_(rest) {}

  std::optional<Frame> next() override {
    if (decoded_.empty()) return rest_.next();
    Frame frame = std::move(decoded_.front());
    decoded_.pop_front();
    return frame;
  }

  Image header() const override { return rest_.header(); }

 private:
  std::deque<Frame> decoded_;
  codecs::FrameSource& rest_;
};

// A file that may hold several frames (a GIF, an animated PNG or WebP, the pages of a TIFF), decoded
// a frame at a time so a long animation is never held whole. Its size is its first frame's. Where
// the output keeps one picture, or there is one frame only, it is a still picture like any other:
// a palette one included.
class AnimationSource final : public Source {
 public:
  AnimationSource(SourceInput& input, std::optional<Extent> declared,
                  std::function<std::unique_ptr<codecs::FrameSource>()> frames)
      : input_(input), declared_(declared), framesOf_(std::move(frames)) {}

  std::optional<Extent> declared() const override { return declared_; }

  std::optional<Size> size() override {
    live_ = framesOf_();
    first_ = live_->next();
    if (!first_) return std::nullopt;
    const bool keepsOne = !keepsEveryFrame(input_.format());
    // The frames after the first are decoded only to be written, or to find damage; where the
    // headers declare several and the output keeps one picture, none of them is.
    const bool firstOnly = keepsOne && declared_ && declared_->frames > 1;
    if (!firstOnly) second_ = nextFrame();
    animated_ = !keepsOne && second_.has_value();
    drained_ = firstOnly || !second_;
    return Size{first_->width, first_->height};
  }

  Image header() const override { return live_->header(); }

  int check() override {
    drain();
    return 1;
  }

  Decoded decode(int) override {
    Decoded decoded{live_->header(), 1};
    decoded.picture.frames.push_back(std::move(*first_));
    drain();
    decoded.picture.loopCount = live_->header().loopCount;
    return decoded;
  }

  std::unique_ptr<codecs::FrameSource> frames() override {
    if (!animated_) return nullptr;
    if (!live_) return framesOf_();
    std::deque<Frame> decoded;
    decoded.push_back(std::move(*std::exchange(first_, std::nullopt)));
    decoded.push_back(std::move(*std::exchange(second_, std::nullopt)));
    replayedFrom_ = std::move(live_);
    return std::make_unique<Replayed>(std::move(decoded), *replayedFrom_);
  }

 private:
  std::optional<Frame> nextFrame() {
    if (input_.bounds().stop.stop_requested()) throw Cancelled();
    return live_->next();
  }

  // Every frame left is decoded, so damage in any of them fails the file as the whole decode would.
  void drain() {
    if (drained_) return;
    second_.reset();
    while (nextFrame()) {
    }
    drained_ = true;
  }

  SourceInput& input_;
  std::optional<Extent> declared_;
  std::function<std::unique_ptr<codecs::FrameSource>()> framesOf_;
  std::unique_ptr<codecs::FrameSource> live_;
  std::unique_ptr<codecs::FrameSource> replayedFrom_;
  std::optional<Frame> first_;
  std::optional<Frame> second_;
  bool animated_ = false;
  bool drained_ = false;
};

}  // namespace

std::unique_ptr<Source> animationSource(SourceInput& input, std::optional<Extent> declared,
                                        std::function<std::unique_ptr<codecs::FrameSource>()> frames) {
  return std::make_unique<AnimationSource>(input, declared, std::move(frames));
}

std::unique_ptr<Source> openGif(const Decoder& decoder, SourceInput& input) {
  const Bytes bytes = input.whole();
  const std::optional<Extent> declared = declaredWhole(decoder, bytes, input);
  return animationSource(input, declared, [bytes] { return codecs::gifFrames(bytes, codecs::FrameBudget::oneFrame); });
}

// The pages of a TIFF go through the whole decode as frames, unless the output keeps one picture:
// then only its first page is read.
std::unique_ptr<Source> openTiff(const Decoder& decoder, SourceInput& input) {
  const Bytes bytes = input.whole();
  const std::optional<Extent> declared = declaredWhole(decoder, bytes, input);
  if (declared && declared->frames > 1 && !keepsEveryFrame(input.format()))
    return animationSource(input, declared, [bytes] { return codecs::tiffPages(bytes); });
  return decodedSource(decoder, input, declared);
}

}  // namespace imaging::sources
