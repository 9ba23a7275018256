#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace photo_scaler {

// The integer a value field holds: its text without surrounding white space (Unicode spaces
// included) is an optional sign and either decimal digits or 0x/0X and hexadecimal digits, as a
// whole, within a signed 64-bit integer. Nothing for any other text; the caller decides what a
// value of 0 or below means.
std::optional<std::int64_t> parseFieldValue(std::string_view utf8);

}  // namespace photo_scaler
