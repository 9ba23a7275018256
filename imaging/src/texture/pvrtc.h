#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/codec.h"

// PowerVR texture compression, first generation: 64-bit blocks of two low-resolution colours that are
// upscaled bilinearly across blocks and blended per pixel by a modulation weight.
namespace imaging::pvrtc {

enum class BitsPerPixel { Two, Four };

// Bytes of compressed data for a level of this size; sides must be powers of two.
std::size_t dataSize(int width, int height, BitsPerPixel bitsPerPixel);

// width × height RGBA8 pixels, rows top first. data holds at least dataSize bytes.
std::vector<std::uint8_t> decompress(Bytes data, int width, int height, BitsPerPixel bitsPerPixel);

}  // namespace imaging::pvrtc
