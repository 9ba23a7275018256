#pragma once

#include <functional>
#include <optional>

#include "imaging/convert.h"

namespace imaging {

// convert() for a PNG whose rows can go straight from libpng into the resampler, so the picture is
// never held decoded whole. Nothing, before chooseTarget is called, for the kinds that need the
// whole decode.
std::optional<Converted> convertPngStreamed(Bytes bytes, const std::function<Size(Size)>& chooseTarget,
                                            const EncodeOptions& options, SameSize sameSize);

}  // namespace imaging
