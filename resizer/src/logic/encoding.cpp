/*
 * Settles which encoder an output gets, which extension its name carries and which settings the
 * encoder runs with. A format asked for wins over the input's extension in both the encoder and
 * the name, so those two choices have to change together.
 */
#include "logic/encoding.h"

#include <algorithm>
#include <cstdint>

namespace photo_scaler {
namespace {

// A quality stored by hand beyond JPEG's scale is the nearest end of it, as libjpeg would take it.
int jpegScale(std::int64_t quality) { return static_cast<int>(std::clamp<std::int64_t>(quality, 1, 100)); }

}  // namespace

OutputFormat encoderFor(const ResizeOptions& options, const std::string& lowerExtension) {
  return options.format ? *options.format : imaging::formatOfExtension(lowerExtension);
}

std::string outputExtension(const ResizeOptions& options, const std::string& lowerExtension) {
  if (options.format) return std::string(outputFormatRow(*options.format).extension);
  // An input named without an extension takes that of the fallback format; ".png" comes back as it
  // is.
  return lowerExtension.empty() ? std::string(outputFormatRow(imaging::kFormatOfOtherExtensions).extension)
                                : lowerExtension;
}

imaging::EncodeOptions encodingFor(const ResizeOptions& options, const std::string& extension) {
  // The quality is clamped whatever the format: 0 goes in as 1, 250 as 100.
  imaging::EncodeOptions encoding{encoderFor(options, extension),
                                  jpegScale(options.jpgQuality),
                                  {options.background.red, options.background.green, options.background.blue}};
  encoding.stripMetadata = options.stripMetadata;
  return encoding;
}

}  // namespace photo_scaler
