#include <memory>
#include <utility>

#include "codecs/webp.h"
#include "exif.h"
#include "pipeline/shrink.h"
#include "pipeline/source.h"

namespace imaging::sources {

namespace {

// A still WebP is sized from its container before any pixel is decoded, then decoded straight to a
// smaller size when the target is far smaller: less to decode into, hold and resample. libwebp
// scales by any factor, but the JPEG's halvings keep the worst thumbnail of large photos 2 dB
// closer to a cubic resize of the full decode than the largest whole factor did. It is turned
// upright before it is resampled.
class WebpSource final : public Source {
 public:
  WebpSource(Bytes bytes, std::optional<Extent> declared) : reader_(bytes), declared_(declared) {}

  std::optional<Extent> declared() const override { return declared_; }
  std::optional<Size> size() override { return orientedSize(reader_.storedSize(), reader_.orientation()); }

  Image header() const override {
    Image header;
    header.exif = reader_.exif();
    removeExifOrientation(header.exif);
    header.icc = reader_.icc();
    return header;
  }

  int shrinkFor(Size target) const override {
    const int orientation = reader_.orientation();
    const Size stored = reader_.storedSize();
    return target == orientedSize(stored, orientation) ? 1
                                                       : webpShrinkOnLoad(stored, orientedSize(target, orientation));
  }

  std::optional<std::uint64_t> heldBytes(std::uint64_t fileBytes, std::optional<Size>) const override {
    return wholeDecodeBytes(orientedSize(reader_.storedSize(), reader_.orientation()), fileBytes);
  }

  int check() override {
    decode(1);
    return 1;
  }

  Decoded decode(int shrink) override {
    const Size stored = reader_.storedSize();
    const auto scaled = [&](int side) { return (side + shrink - 1) / shrink; };
    Decoded decoded;
    decoded.picture.exif = reader_.exif();
    decoded.picture.icc = reader_.icc();
    decoded.picture.frames.push_back(reader_.decodeStill({scaled(stored.width), scaled(stored.height)}));
    applyExifOrientation(decoded.picture);
    return decoded;
  }

 private:
  codecs::WebpReader reader_;
  std::optional<Extent> declared_;
};

}  // namespace

std::unique_ptr<Source> openWebp(const Decoder& decoder, SourceInput& input) {
  const Bytes bytes = input.whole();
  const std::optional<Extent> declared = declaredWhole(decoder, bytes, input);
  if (std::unique_ptr<codecs::FrameSource> first = codecs::webpFrames(bytes, codecs::FrameBudget::oneFrame))
    return animationSource(input, declared, [bytes, first = std::make_shared<decltype(first)>(std::move(first))] {
      return *first ? std::exchange(*first, nullptr) : codecs::webpFrames(bytes, codecs::FrameBudget::oneFrame);
    });
  return std::make_unique<WebpSource>(bytes, declared);
}

}  // namespace imaging::sources
