#include "convert_heif.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "codecs/decoders.h"
#include "codecs/heif.h"
#include "resample_rows.h"

namespace imaging {

const char* heifFormat(Bytes bytes) {
  for (const Decoder& decoder : decoders())
    if (decoder.sniff(bytes))
      return decoder.decode == codecs::decodeHeif ? "HEIF" : decoder.decode == codecs::decodeAvif ? "AVIF" : nullptr;
  return nullptr;
}

namespace {

// Each row is made in our layout just before the resampler takes it. The target's bands are shared
// out among threads as resize() shares them.
Frame resampled(const codecs::DecodedHeif& decoded, PixelFormat format, Size target) {
  Frame result = Frame::allocate(target.width, target.height, format);
  const Size source = decoded.size();
  const auto sourceRow = [&](int y, std::uint8_t* scratch) -> const std::uint8_t* {
    decoded.readRow(y, scratch);
    return scratch;
  };
  resampleRows(source, sourceRow, result, {0, target.height},
               resampleThreads(static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height)));
  return result;
}

}  // namespace

std::optional<Converted> convertHeif(Bytes bytes, const std::function<Size(Size)>& chooseTarget,
                                     const EncodeOptions& options, SameSize sameSize) {
  const char* format = heifFormat(bytes);
  if (format == nullptr) return std::nullopt;
  const codecs::HeifReader reader(bytes, format);
  Converted result{reader.size(), {}, {}};
  result.target = chooseTarget(result.source);
  Image image;
  image.exif = reader.exif();
  image.icc = reader.icc();
  if (result.target == result.source) {
    // Nothing to resample, but the data must still decode.
    if (sameSize == SameSize::encode) {
      image.frames.push_back(reader.decodeFrame());
      result.encoded = encode(std::move(image), options);
    } else {
      reader.decode();
    }
    return result;
  }
  if (result.target.width <= 0 || result.target.height <= 0)
    throw std::invalid_argument("resize: target size " + std::to_string(result.target.width) + "x" +
                                std::to_string(result.target.height) + " has no pixels");
  {
    // libheif's picture goes as soon as its rows are in, before the encoder needs its memory.
    const codecs::DecodedHeif decoded = reader.decode();
    if (decoded.size() != result.source)
      throw DecodeError(std::string("invalid ") + format + ": the decoded picture is not the size its header gives");
    image.frames.push_back(resampled(decoded, reader.format(), result.target));
  }
  result.encoded = encode(std::move(image), options);
  return result;
}

}  // namespace imaging
