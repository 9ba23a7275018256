#pragma once

#include "imaging/encode.h"

namespace imaging {

// What an output carries of its input's metadata, for every format and path alike: the ICC profile
// always; the EXIF unless it is to be left out, and then without its orientation tag, since every
// output is written upright. Nothing else of that kind (XMP, IPTC, comments) is carried over.
void setOutputMetadata(Image& output, const Image& input, const EncodeOptions& options);

}  // namespace imaging
