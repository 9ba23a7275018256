/*
 * Sets both metadata fields afresh, so whatever the output held in them before is replaced.
 */
#include "pipeline/output_metadata.h"

#include "exif.h"

namespace imaging {

void setOutputMetadata(Image& output, const Image& input, const EncodeOptions& options) {
  if (options.stripMetadata) {
    output.exif.clear();
  } else {
    output.exif = input.exif;
    removeExifOrientation(output.exif);
  }
  output.icc = input.icc;
}

}  // namespace imaging
