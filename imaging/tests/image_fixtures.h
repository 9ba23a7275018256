#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/image.h"

namespace imaging::fixtures {

// A frame whose every sample differs from its neighbours, so swapped channels, flipped rows or
// lost padding show up. seed varies the content between frames of an animation.
Frame patternFrame(int width, int height, PixelFormat format, int seed = 0);

Image singleFrameImage(Frame frame);

// The frame as RGBA8 bytes in hex, the way Pillow prints im.convert("RGBA").tobytes().hex().
std::string rgbaHex(const Frame& frame);

}  // namespace imaging::fixtures
