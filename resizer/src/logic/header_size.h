#pragma once

#include <filesystem>
#include <optional>

#include "imaging/image.h"

namespace photo_scaler {

// The upright picture size that the header of the file at `path` declares, read without decoding
// any pixels; nothing when the file cannot be read, is of no format with a header to read (every
// format we write has one), or its header is damaged.
std::optional<imaging::Size> headerSize(const std::filesystem::path& path);

}  // namespace photo_scaler
