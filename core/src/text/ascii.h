#pragma once

#include <string>
#include <string_view>

namespace mornel {

// Lower-cases A to Z and nothing else, whatever the process locale. Every code, name and file
// extension we match is ASCII, and leaving other characters alone keeps look-alikes such as the
// Kelvin sign from turning into one.
std::string asciiLower(std::string_view text);

}  // namespace mornel
