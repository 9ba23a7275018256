#pragma once

#include <cstdint>
#include <string>

#include "logic/models.h"

namespace photo_scaler {

// What converting a file holds, its bytes included where they are read whole, judged from its first
// bytes, so the files in flight can be kept within a budget. A file that cannot be read costs nothing
// (it fails at once); one whose header says nothing costs the whole budget, so it runs alone.
std::uint64_t memoryCostOf(const std::string& path, const ResizeOptions& options, std::uint64_t wholeBudget);

}  // namespace photo_scaler
