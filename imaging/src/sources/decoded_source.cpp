#include <utility>

#include "pipeline/shrink.h"
#include "pipeline/source.h"

namespace imaging::sources {

namespace {

// A format without a reader of its own: its row's decode makes the whole picture, every frame of it.
class DecodedSource final : public Source {
 public:
  DecodedSource(const Decoder& decoder, SourceInput& input, std::optional<Extent> declared)
      : decoder_(decoder), input_(input), declared_(declared) {}

  std::optional<Extent> declared() const override { return declared_; }

  std::optional<Size> size() override {
    image_ = decoder_.decode(input_.whole());
    if (!image_) return std::nullopt;
    const Size size{image_->width(), image_->height()};
    // Headers that told nothing: the picture is held to the bounds once it is decoded.
    if (!declared_) checkBounds({size, image_->frames.size()}, input_.format(), input_.bounds());
    return size;
  }

  Image header() const override {
    Image header;
    header.exif = image_->exif;
    header.icc = image_->icc;
    return header;
  }

  int check() override { return 1; }
  Decoded decode(int) override { return {std::move(*image_), 1}; }

  // Only a format with a probe tells its size from the first bytes.
  std::optional<std::uint64_t> heldBytes(std::uint64_t fileBytes, std::optional<Size>) const override {
    if (decoder_.probe == nullptr || !declared_) return std::nullopt;
    return wholeDecodeBytes(declared_->size, fileBytes);
  }

 private:
  const Decoder& decoder_;
  SourceInput& input_;
  std::optional<Extent> declared_;
  std::optional<Image> image_;
};

}  // namespace

std::optional<Extent> declaredWhole(const Decoder& decoder, Bytes bytes, const SourceInput& input) {
  std::optional<Extent> declared;
  if (decoder.extent != nullptr && !input.isHeaderOnly()) {
    declared = decoder.extent(bytes);
  } else if (decoder.probe != nullptr) {
    if (const std::optional<Size> size = decoder.probe(bytes)) declared = Extent{*size, 1};
  }
  if (declared) checkBounds(*declared, input.format(), input.bounds());
  return declared;
}

std::unique_ptr<Source> decodedSource(const Decoder& decoder, SourceInput& input, std::optional<Extent> declared) {
  return std::make_unique<DecodedSource>(decoder, input, declared);
}

std::unique_ptr<Source> openDecoded(const Decoder& decoder, SourceInput& input) {
  const Bytes bytes = input.whole();
  return decodedSource(decoder, input, declaredWhole(decoder, bytes, input));
}

}  // namespace imaging::sources
