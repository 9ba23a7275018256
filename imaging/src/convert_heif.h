#pragma once

#include <functional>
#include <optional>

#include "imaging/convert.h"

namespace imaging {

// "HEIF" or "AVIF", the name errors are reported in, when libheif reads the bytes; else nothing.
const char* heifFormat(Bytes bytes);

// convert() for a HEIF or AVIF file: the rows of libheif's decoded picture go straight into the
// resampler, so the picture is never copied whole into a frame of ours. Nothing when the bytes
// belong to another decoder.
std::optional<Converted> convertHeif(Bytes bytes, const std::function<Size(Size)>& chooseTarget,
                                     const EncodeOptions& options, SameSize sameSize);

}  // namespace imaging
