/*
 * Lower-cases a copy by shifting capitals the fixed distance between the ASCII cases.
 */
#include "text/ascii.h"

namespace mornel {

std::string asciiLower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lowered;
}

}  // namespace mornel
