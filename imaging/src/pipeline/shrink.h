#pragma once

#include "imaging/convert.h"

namespace imaging {

// 1, 2, 4 or 8: how much a JPEG of `stored` size is shrunk while it decodes for `target`, both in
// stored orientation.
int shrinkOnLoad(Size stored, Size target);
// The same for libwebp's scaler, which pictures too small to gain from it do not take.
int webpShrinkOnLoad(Size stored, Size storedTarget);

// Throws TooLarge when the frames that an output in `format` takes pass the bounds.
void checkBounds(const Extent& extent, OutputFormat format, const Bounds& bounds);

}  // namespace imaging
