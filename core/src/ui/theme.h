#pragma once

#include "ui/color_scheme.h"

namespace mornel {

// The maker's two themes, generated from one seed colour.
struct MornelTheme {
  static constexpr Argb kSeed = 0xFF3D5AFE;
  static ColorScheme light();
  static ColorScheme dark();
};

}  // namespace mornel
