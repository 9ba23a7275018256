#pragma once

#include <cstdint>
#include <vector>

#include "imaging/image.h"

namespace imaging {

enum class OutputFormat { Jpeg, WebP, Bmp, Png };

struct EncodeOptions {
  OutputFormat format = OutputFormat::Png;
  int jpgQuality = 90;
};

// Baseline JPEG, 4:4:4, with EXIF and ICC; first frame only.
std::vector<std::uint8_t> encodeJpeg(const Image& image, int quality);
// Lossless WebP with EXIF and ICCP; animated when there are several frames.
std::vector<std::uint8_t> encodeWebp(const Image& image);
// 24-bit, or 32-bit when there is alpha; first frame only.
std::vector<std::uint8_t> encodeBmp(const Image& image);
// zlib level 6, Paeth on every row; animated PNG when there are several frames.
std::vector<std::uint8_t> encodePng(const Image& image);

std::vector<std::uint8_t> encode(const Image& image, const EncodeOptions& options);

}  // namespace imaging
