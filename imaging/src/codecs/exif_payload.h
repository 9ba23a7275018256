#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace imaging::codecs {

// Some writers keep the JPEG segment's "Exif\0\0" prefix in PNG and WebP EXIF chunks; the image
// carries the TIFF structure alone.
inline void dropExifPrefix(std::vector<std::uint8_t>& exif) {
  constexpr std::size_t kPrefixSize = 6;
  if (exif.size() >= kPrefixSize && std::memcmp(exif.data(), "Exif\0\0", kPrefixSize) == 0)
    exif.erase(exif.begin(), exif.begin() + kPrefixSize);
}

}  // namespace imaging::codecs
