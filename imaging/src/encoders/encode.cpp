#include "imaging/encode.h"

namespace imaging {

std::vector<std::uint8_t> encode(const Image& image, const EncodeOptions& options) {
  switch (options.format) {
    case OutputFormat::Jpeg: return encodeJpeg(image, options.jpgQuality);
    case OutputFormat::WebP: return encodeWebp(image);
    case OutputFormat::Bmp: return encodeBmp(image);
    case OutputFormat::Png: return encodePng(image);
  }
  throw EncodeError("unknown output format");
}

}  // namespace imaging
