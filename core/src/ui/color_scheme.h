#pragma once

#include <cstdint>

namespace mornel {

// 0xAARRGGBB.
using Argb = std::uint32_t;

enum class Brightness { light, dark };

// The Material Design 3 colour roles that the frame and the utility paint with.
struct ColorScheme {
  Argb primary, onPrimary, primaryContainer, onPrimaryContainer;
  Argb secondary, onSecondary, secondaryContainer, onSecondaryContainer;
  Argb tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
  Argb error, onError, errorContainer, onErrorContainer;
  Argb surface, onSurface, surfaceVariant, onSurfaceVariant;
  Argb surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
      surfaceContainerHighest;
  Argb outline, outlineVariant, inverseSurface, onInverseSurface, inversePrimary, shadow, scrim;

  friend bool operator==(const ColorScheme&, const ColorScheme&) = default;
};

// The published tonal-spot scheme of a seed colour.
ColorScheme tonalSpotScheme(Argb seed, Brightness brightness);

}  // namespace mornel
