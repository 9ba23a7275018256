#include "logic/encoding.h"

#include <algorithm>
#include <cstdint>

namespace photo_scaler {
namespace {

// A quality stored by hand beyond JPEG's scale is the nearest end of it, as libjpeg would take it.
int jpegScale(std::int64_t quality) { return static_cast<int>(std::clamp<std::int64_t>(quality, 1, 100)); }

imaging::OutputFormat encoderFor(OutputFormat format) {
  switch (format) {
    case OutputFormat::jpeg:
      return imaging::OutputFormat::Jpeg;
    case OutputFormat::webp:
      return imaging::OutputFormat::WebP;
    case OutputFormat::bmp:
      return imaging::OutputFormat::Bmp;
    case OutputFormat::heic:
      return imaging::OutputFormat::Heic;
    case OutputFormat::avif:
      return imaging::OutputFormat::Avif;
    case OutputFormat::png:
      break;
  }
  return imaging::OutputFormat::Png;
}

}  // namespace

imaging::OutputFormat encoderFor(const ResizeOptions& options, const std::string& lowerExtension) {
  if (options.format) return encoderFor(*options.format);
  if (lowerExtension == ".jpg" || lowerExtension == ".jpeg" || lowerExtension == ".jpe")
    return imaging::OutputFormat::Jpeg;
  if (lowerExtension == ".webp") return imaging::OutputFormat::WebP;
  if (lowerExtension == ".bmp") return imaging::OutputFormat::Bmp;
  if (lowerExtension == ".heic" || lowerExtension == ".heif") return imaging::OutputFormat::Heic;
  if (lowerExtension == ".avif") return imaging::OutputFormat::Avif;
  return imaging::OutputFormat::Png;
}

std::string outputExtension(const ResizeOptions& options, const std::string& lowerExtension) {
  if (options.format) return std::string(outputFormatName(*options.format).extension);
  return lowerExtension.empty() ? ".png" : lowerExtension;
}

imaging::EncodeOptions encodingFor(const ResizeOptions& options, const std::string& extension) {
  imaging::EncodeOptions encoding{encoderFor(options, extension),
                                  jpegScale(options.jpgQuality),
                                  {options.background.red, options.background.green, options.background.blue}};
  encoding.stripMetadata = options.stripMetadata;
  return encoding;
}

}  // namespace photo_scaler
