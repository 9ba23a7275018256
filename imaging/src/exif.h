#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "imaging/image.h"

// Helpers for the TIFF-structured EXIF payload (without the "Exif\0\0" prefix) that decoders carry
// in Image::exif, and for turning a picture upright by its orientation.
namespace imaging {

// The orientation tag of IFD0: 1 to 8; 1 when the payload, the tag or its value is missing or invalid.
int exifOrientation(std::span<const std::uint8_t> exif);

// Drops the orientation entry from IFD0 in place; other entries and offsets stay valid.
void removeExifOrientation(std::vector<std::uint8_t>& exif);

// The displayed size of a picture stored as `stored` with this orientation.
Size orientedSize(Size stored, int orientation);

// The frame as it is displayed for an orientation of 1 to 8 (any pixel format).
Frame orientFrame(const Frame& frame, int orientation);

// Turns every frame upright by the orientation in image.exif and removes the tag.
void applyExifOrientation(Image& image);

}  // namespace imaging
