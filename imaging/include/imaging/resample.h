#pragma once

#include "imaging/image.h"

namespace imaging {

// A new image of exactly width × height: every frame resampled with cubic convolution
// (Catmull-Rom), palette images nearest-neighbour. Metadata is carried over without the
// EXIF orientation tag.
Image resize(const Image& source, int width, int height);

}  // namespace imaging
