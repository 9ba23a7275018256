#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace imaging {

// The encoded bytes, or the error's text: damaged files must fail the same way on both paths.
struct Outcome {
  std::vector<std::uint8_t> encoded;
  std::string error;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

template <typename Work>
Outcome outcomeOf(Work work) {
  try {
    return {work(), {}};
  } catch (const std::exception& error) {
    return {{}, error.what()};
  }
}

}  // namespace imaging
