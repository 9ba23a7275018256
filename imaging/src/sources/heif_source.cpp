#include <string>
#include <string_view>
#include <utility>

#include "codecs/heif.h"
#include "pipeline/source.h"
#include "resample_rows.h"

namespace imaging::sources {

namespace {

// A HEIF or AVIF file: the rows of libheif's decoded picture go straight into the resampler, so the
// picture is never copied whole into a frame of ours. libheif turns it upright itself.
class HeifSource final : public Source {
 public:
  HeifSource(Bytes bytes, const char* format, std::optional<Extent> declared)
      : reader_(bytes, format), format_(format), declared_(declared) {}

  std::optional<Extent> declared() const override { return declared_; }
  std::optional<Size> size() override { return reader_.size(); }

  Image header() const override {
    Image header;
    header.exif = reader_.exif();
    header.icc = reader_.icc();
    return header;
  }

  // What counts is libheif's peak while it decodes, the coded data copied besides: peak RSS of the
  // command-line tool above that of a tiny file of the same kind, the file's bytes taken off, was up
  // to 4.8 bytes a pixel on 8-bit wallpaper photos as HEIC (4.8-18 MP, quality 90) and 8.3 on a
  // 10-bit one; dav1d holds more, 7.7 on 8-bit AVIF and 14 on a 10-bit one, which gets twice the
  // 8-bit figure.
  std::optional<std::uint64_t> heldBytes(std::uint64_t fileBytes, std::optional<Size>) const override {
    const bool avif = std::string_view(format_) == "AVIF";
    const bool deep = reader_.format() == PixelFormat::Rgba16;
    const std::uint64_t bytesPerPixel = avif ? (deep ? 16 : 8) : (deep ? 9 : 5);
    const Size size = reader_.size();
    return static_cast<std::uint64_t>(size.width) * static_cast<std::uint64_t>(size.height) * bytesPerPixel +
           fileBytes;
  }

  int check() override {
    reader_.decode();
    return 1;
  }

  Decoded decode(int) override {
    Decoded decoded{header(), 1};
    decoded.picture.frames.push_back(reader_.decodeFrame());
    return decoded;
  }

  bool streams() const override { return true; }

  // Each row is made in our layout just before the resampler takes it. The target's bands are
  // shared out among threads as resize() shares them. libheif's picture goes as soon as its rows
  // are in, before the encoder needs its memory.
  Frame streamed(int, Size target, const RowsFinished&) override {
    const codecs::DecodedHeif decoded = reader_.decode();
    const Size source = decoded.size();
    if (source != reader_.size())
      throw DecodeError(std::string("invalid ") + format_ + ": the decoded picture is not the size its header gives");
    Frame result = Frame::allocate(target.width, target.height, reader_.format());
    const auto sourceRow = [&](int y, std::uint8_t* scratch) -> const std::uint8_t* {
      decoded.readRow(y, scratch);
      return scratch;
    };
    resampleRows(source, sourceRow, result, {0, target.height},
                 resampleThreads(static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height)));
    return result;
  }

 private:
  codecs::HeifReader reader_;
  const char* format_;
  std::optional<Extent> declared_;
};

}  // namespace

// The row's name ("HEIF", "AVIF") names the file in errors.
std::unique_ptr<Source> openHeif(const Decoder& decoder, SourceInput& input) {
  const Bytes bytes = input.whole();
  const std::optional<Extent> declared = declaredWhole(decoder, bytes, input);
  return std::make_unique<HeifSource>(bytes, decoder.name.data(), declared);
}

}  // namespace imaging::sources
