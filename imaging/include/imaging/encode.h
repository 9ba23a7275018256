#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/image.h"
#include "imaging/output_format.h"

namespace imaging {

struct EncodeOptions {
  OutputFormat format = OutputFormat::Png;
  int jpgQuality = 90;
  Rgb background = kWhite;  // what JPEG lays transparent parts on; the other formats keep alpha
  bool lossyWebp = false;   // WebP at jpgQuality rather than lossless
  // The conversion writes no EXIF (position, camera, serial number, thumbnail); the ICC profile
  // stays. The pixels are upright already, so the orientation it held is not lost. The encoders
  // write whatever metadata the image they are given carries.
  bool stripMetadata = false;
};

// Baseline JPEG, 4:4:4, with EXIF and ICC; first frame only, laid on `background` where it has alpha.
std::vector<std::uint8_t> encodeJpeg(const Image& image, int quality, Rgb background = kWhite);
// WebP with EXIF and ICCP, lossless unless given a quality; animated when there are several frames.
std::vector<std::uint8_t> encodeWebp(const Image& image, std::optional<int> lossyQuality = std::nullopt);
// 24-bit, or 32-bit when there is alpha; first frame only.
std::vector<std::uint8_t> encodeBmp(const Image& image);
// Deflate at libdeflate level 7, Paeth on every row; animated PNG when there are several frames.
std::vector<std::uint8_t> encodePng(const Image& image);
// Lossy HEVC (HEIC) or AV1 (AVIF) in HEIF at the JPEG quality scale, 8-bit 4:2:0, alpha kept,
// with EXIF and ICC; first frame only.
std::vector<std::uint8_t> encodeHeic(const Image& image, int quality);
std::vector<std::uint8_t> encodeAvif(const Image& image, int quality);

// The image in the format of `options`, with the metadata it carries.
std::vector<std::uint8_t> encode(const Image& image, const EncodeOptions& options);

}  // namespace imaging
