/*
 * Picks the encoder for the requested output format, for a whole image or for an animation
 * delivered frame by frame. Only PNG and WebP have an animation sink; other formats throw
 * EncodeError there.
 */
#include "imaging/encode.h"

#include "encoders/frame_sink.h"

namespace imaging {

std::vector<std::uint8_t> encode(const Image& image, const EncodeOptions& options) {
  switch (options.format) {
    case OutputFormat::Jpeg: return encodeJpeg(image, options.jpgQuality, options.background);
    // WebP shares the JPEG quality setting when lossy; without a quality it is written lossless.
    case OutputFormat::WebP: return encodeWebp(image, options.lossyWebp ? std::optional(options.jpgQuality) : std::nullopt);
    case OutputFormat::Bmp: return encodeBmp(image);
    case OutputFormat::Png: return encodePng(image);
    case OutputFormat::Heic: return encodeHeic(image, options.jpgQuality);
    case OutputFormat::Avif: return encodeAvif(image, options.jpgQuality);
  }
  // Reached only when the value matches no case above.
  throw EncodeError("unknown output format");
}

std::unique_ptr<FrameSink> animationSink(const Image& header, Size size, const EncodeOptions& options) {
  switch (options.format) {
    case OutputFormat::Png: return pngAnimationSink(header, size);
    case OutputFormat::WebP:
      return webpAnimationSink(header, size, options.lossyWebp ? std::optional(options.jpgQuality) : std::nullopt);
    default: break;
  }
  throw EncodeError("this output format keeps one picture");
}

}  // namespace imaging
