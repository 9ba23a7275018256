#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "codecs/png.h"
#include "exif.h"
#include "pipeline/shrink.h"
#include "pipeline/source.h"
#include "resample_rows.h"

namespace imaging::sources {

namespace {

// Non-interlaced still pictures stream, 16-bit and gray of any depth included. The rest take the
// whole decode: interlaced rows come in passes over the whole picture, palette frames are resampled
// nearest neighbour, animation frames are composited one on another, and an EXIF orientation turns
// the picture before it is resampled.
bool streams(const codecs::PngReader& reader) {
  return !reader.interlaced() && reader.format() != PixelFormat::Indexed8 && !reader.animated() &&
         exifOrientation(reader.exif()) == 1;
}

// A PNG whose rows go straight from libpng into the resampler, so the picture is never held whole.
class PngSource final : public Source {
 public:
  explicit PngSource(std::unique_ptr<codecs::PngReader> reader) : reader_(std::move(reader)) {
    header_.exif = reader_->exif();
    removeExifOrientation(header_.exif);
    header_.icc = reader_->icc();
  }

  std::optional<Extent> declared() const override { return Extent{reader_->size(), 1}; }
  std::optional<Size> size() override { return reader_->size(); }
  Image header() const override { return header_; }

  // Every row read and dropped.
  // Streamed: a row as read and as narrowed, and the narrowed rows the vertical pass keeps, a few
  // dozen; the file is read as it decodes.
  std::optional<std::uint64_t> heldBytes(std::uint64_t fileBytes, std::optional<Size> streamedTo) const override {
    constexpr std::uint64_t kRowsHeld = 64;
    if (!streamedTo) return wholeDecodeBytes(reader_->size(), fileBytes);
    return static_cast<std::uint64_t>(reader_->size().width) * bytesPerPixel(reader_->format()) * kRowsHeld;
  }

  int check() override {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(reader_->size().width) * bytesPerPixel(reader_->format()));
    for (int y = 0; y < reader_->size().height; ++y) reader_->readRow(row.data());
    return 1;
  }

  Decoded decode(int) override {
    const Size size = reader_->size();
    Decoded decoded{header(), 1};
    decoded.picture.frames.push_back(Frame::allocate(size.width, size.height, reader_->format()));
    Frame& frame = decoded.picture.frames.front();
    for (int y = 0; y < size.height; ++y) reader_->readRow(frame.row(y));
    return decoded;
  }

  bool streams() const override { return true; }

  Frame streamed(int, Size target, const RowsFinished&) override {
    const Size source = reader_->size();
    const PixelFormat format = reader_->format();
    Frame result = Frame::allocate(target.width, target.height, format);
    const auto resampler = makeRowResampler(source, target, format, {0, target.height});
    const RowRange wanted = resampler->sourceRows();
    std::vector<std::uint8_t> row(static_cast<std::size_t>(source.width) * bytesPerPixel(format));
    std::vector<std::uint8_t> intermediate(resampler->intermediateRowBytes());
    // Rows past those the resampler needs are read all the same, so damaged data is still found.
    for (int y = 0; y < source.height; ++y) {
      reader_->readRow(row.data());
      if (y < wanted.first || y >= wanted.end) continue;
      resampler->horizontal(row.data(), intermediate.data());
      resampler->addRow(intermediate.data(), result, 0);
    }
    return result;
  }

 private:
  std::unique_ptr<codecs::PngReader> reader_;
  Image header_;
};

}  // namespace

// A PNG that turns out to be animated, interlaced, in a palette or turned by its EXIF is read whole,
// and held to the bounds again with its frames.
std::unique_ptr<Source> openPng(const Decoder& decoder, SourceInput& input) {
  if (input.isHeaderOnly()) {
    // As much as a conversion reads before it decides whether the rows stream.
    const Bytes head = input.start();
    try {
      auto reader = std::make_unique<codecs::PngReader>(head.first(std::min(head.size(), kStartBytes)));
      if (streams(*reader)) return std::make_unique<PngSource>(std::move(reader));
    } catch (const DecodeError&) {
      // Its chunks run past that start: it is read whole.
    }
    return decodedSource(decoder, input, declaredWhole(decoder, head, input));
  }
  if (ByteSource* file = input.streamed()) {
    auto reader = std::make_unique<codecs::PngReader>(*file, input.start());
    checkBounds({reader->size(), 1}, input.format(), input.bounds());
    if (streams(*reader)) return std::make_unique<PngSource>(std::move(reader));
  }
  const Bytes bytes = input.whole();
  const std::optional<Extent> declared = declaredWhole(decoder, bytes, input);
  if (!input.streamed()) {
    auto reader = std::make_unique<codecs::PngReader>(bytes);
    if (streams(*reader)) return std::make_unique<PngSource>(std::move(reader));
  }
  // Whether it is an animation shows only as its first frame decodes.
  return chosenOnDecode(declared, [&decoder, &input, bytes, declared]() -> std::unique_ptr<Source> {
    if (std::unique_ptr<codecs::FrameSource> first = codecs::apngFrames(bytes, codecs::FrameBudget::oneFrame))
      return animationSource(input, declared, [bytes, first = std::make_shared<decltype(first)>(std::move(first))] {
        return *first ? std::exchange(*first, nullptr) : codecs::apngFrames(bytes, codecs::FrameBudget::oneFrame);
      });
    return decodedSource(decoder, input, declared);
  });
}

}  // namespace imaging::sources
