/*
 * Holds a picture's input bytes and finds the decoder for them. openSource offers the opening
 * bytes to the decoder table, and the source it returns can read on through the SourceInput,
 * either streaming the file or asking whole() for all of it; release() then gives that memory
 * back. A source whose kind shows only in its data puts the choice off until size() is called.
 */
#include "pipeline/source.h"

#include <stdexcept>
#include <utility>

namespace imaging {

SourceInput::SourceInput(ByteSource& file, std::vector<std::uint8_t> start, OutputFormat format, const Bounds& bounds)
    : file_(&file), start_(std::move(start)), format_(format), bounds_(bounds) {}

SourceInput::SourceInput(Bytes bytes, OutputFormat format, const Bounds& bounds, std::function<void()> released)
    : bytes_(bytes), released_(std::move(released)), format_(format), bounds_(bounds) {}

SourceInput SourceInput::headerOnly(Bytes head, OutputFormat format) {
  SourceInput input(head, format, {});
  input.headerOnly_ = true;
  return input;
}

Bytes SourceInput::whole() {
  // bytes_ is a view into held_, so a second call returns the same bytes without reading the file
  // again.
  if (file_ && bytes_.empty()) {
    held_ = file_->wholeFile();
    bytes_ = held_;
  }
  return bytes_;
}

void SourceInput::release() {
  if (file_) {
    // Swapping with an empty vector gives up the capacity, which clear() would keep; bytes_ must
    // be reset with it, since it views held_.
    std::vector<std::uint8_t>().swap(held_);
    bytes_ = {};
  } else if (released_) {
    // The callback is moved out before it runs, so a second release() does not call it again.
    std::exchange(released_, {})();
  }
}

Frame Source::streamed(int, Size, const RowsFinished&) {
  throw std::logic_error("this source does not stream");
}

namespace sources {

namespace {

// chosen_ is null until size() runs choose_, and the calls forwarded to it rely on that;
// declared() answers without it.
class ChosenOnDecode final : public Source {
 public:
  ChosenOnDecode(std::optional<Extent> declared, std::function<std::unique_ptr<Source>()> choose)
      : declared_(declared), choose_(std::move(choose)) {}

  std::optional<Extent> declared() const override { return declared_; }
  std::optional<Size> size() override {
    chosen_ = choose_();
    return chosen_->size();
  }
  Image header() const override { return chosen_->header(); }
  int shrinkFor(Size target) const override { return chosen_->shrinkFor(target); }
  int check() override { return chosen_->check(); }
  Decoded decode(int shrink) override { return chosen_->decode(shrink); }
  bool streams() const override { return chosen_->streams(); }
  int orientation() const override { return chosen_->orientation(); }
  Frame streamed(int shrink, Size storedTarget, const RowsFinished& rowsFinished) override {
    return chosen_->streamed(shrink, storedTarget, rowsFinished);
  }
  bool handsRowsOn() const override { return chosen_->handsRowsOn(); }
  std::unique_ptr<codecs::FrameSource> frames() override { return chosen_->frames(); }

 private:
  std::optional<Extent> declared_;
  std::function<std::unique_ptr<Source>()> choose_;
  std::unique_ptr<Source> chosen_;
};

}  // namespace

std::unique_ptr<Source> chosenOnDecode(std::optional<Extent> declared, std::function<std::unique_ptr<Source>()> choose) {
  return std::make_unique<ChosenOnDecode>(declared, std::move(choose));
}

// A 4000x3000 picture in a file of 2,000,000 bytes gives 48,000,000 + 2,000,000. The sides are
// widened before they are multiplied, so large sizes do not overflow int.
std::uint64_t wholeDecodeBytes(Size size, std::uint64_t fileBytes) {
  constexpr std::uint64_t kDecodedBytesPerPixel = 4;
  return static_cast<std::uint64_t>(size.width) * static_cast<std::uint64_t>(size.height) * kDecodedBytesPerPixel +
         fileBytes;
}

}  // namespace sources

std::unique_ptr<Source> openSource(SourceInput& input) {
  for (const Decoder& decoder : decoders())
    if (decoder.sniff(input.start())) return decoder.open(decoder, input);
  return nullptr;
}

}  // namespace imaging
