#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "logic/option_limits.h"

namespace photo_scaler::cli {

// A whole decimal number, limited to [lowest, highest]; digits beyond the range of int64 are
// limited the same way rather than refused.
std::optional<std::int64_t> limitedNumber(std::string_view text, OptionLimit limit);

// "1920,1280,640" as whole numbers, each limited as one alone; nothing when any is empty or not a
// number.
std::optional<std::vector<std::int64_t>> limitedNumbers(std::string_view text, OptionLimit limit);

// "500K", "2M" or bytes: decimal units.
std::optional<std::int64_t> byteCount(std::string_view text);

}  // namespace photo_scaler::cli
