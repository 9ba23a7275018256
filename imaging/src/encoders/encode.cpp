#include "imaging/encode.h"

#include <utility>

namespace imaging {

std::vector<std::uint8_t> encode(Image&& image, const EncodeOptions& options) {
  if (options.stripMetadata) image.exif.clear();
  return encode(std::as_const(image), options);
}

std::vector<std::uint8_t> encode(const Image& image, const EncodeOptions& options) {
  if (options.stripMetadata && !image.exif.empty()) return encode(Image(image), options);
  switch (options.format) {
    case OutputFormat::Jpeg: return encodeJpeg(image, options.jpgQuality, options.background);
    case OutputFormat::WebP: return encodeWebp(image, options.lossyWebp ? std::optional(options.jpgQuality) : std::nullopt);
    case OutputFormat::Bmp: return encodeBmp(image);
    case OutputFormat::Png: return encodePng(image);
    case OutputFormat::Heic: return encodeHeic(image, options.jpgQuality);
    case OutputFormat::Avif: return encodeAvif(image, options.jpgQuality);
  }
  throw EncodeError("unknown output format");
}

}  // namespace imaging
