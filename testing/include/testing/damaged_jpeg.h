#pragma once

#include <cstdint>
#include <vector>

// Real photos damaged the ways downloads and disks damage them, for tests of every layer.
namespace testing_support {

// Three quarters of the first scan's data gone, the file still closed by an end marker, as a
// cut-and-mended download is.
std::vector<std::uint8_t> splicedShort(std::vector<std::uint8_t> jpeg);

// A frame header that claims twice the rows the data holds.
std::vector<std::uint8_t> heightInflated(std::vector<std::uint8_t> jpeg);

// The first restart marker dropped from a file that has them: the rest of its interval is lost.
std::vector<std::uint8_t> restartLost(std::vector<std::uint8_t> jpeg);

}  // namespace testing_support
