/*
 * Derives a full colour scheme from one seed. Only the seed's hue counts: it sets the hue of the
 * palettes, except for the fixed error palette, and each palette brings its own chroma. A table
 * then gives each role its palette and a tone for either brightness, and argbFromHct turns the
 * three numbers into a colour.
 */
#include "ui/color_scheme.h"

#include <array>
#include <cmath>
#include <iterator>

#include "ui/hct.h"

namespace mornel {
namespace {

// The values index the palettes array in tonalSpotScheme, so both must keep the same order.
enum class Palette { primary, secondary, tertiary, neutral, neutralVariant, error };

// One row of the table; field is a pointer to member, which lets a single loop fill the whole
// scheme.
struct Role {
  Argb ColorScheme::*field;
  Palette palette;
  double lightTone;
  double darkTone;
};

// Each role's tone in its palette. The published rules also raise a tone where it lacks contrast with
// its background and keep containers apart from their accents; at standard contrast they leave every one
// of these roles at the tone listed here, whatever the seed.
constexpr Role kRoles[] = {
    {&ColorScheme::primary, Palette::primary, 40, 80},
    {&ColorScheme::onPrimary, Palette::primary, 100, 20},
    {&ColorScheme::primaryContainer, Palette::primary, 90, 30},
    {&ColorScheme::onPrimaryContainer, Palette::primary, 30, 90},
    {&ColorScheme::secondary, Palette::secondary, 40, 80},
    {&ColorScheme::onSecondary, Palette::secondary, 100, 20},
    {&ColorScheme::secondaryContainer, Palette::secondary, 90, 30},
    {&ColorScheme::onSecondaryContainer, Palette::secondary, 30, 90},
    {&ColorScheme::tertiary, Palette::tertiary, 40, 80},
    {&ColorScheme::onTertiary, Palette::tertiary, 100, 20},
    {&ColorScheme::tertiaryContainer, Palette::tertiary, 90, 30},
    {&ColorScheme::onTertiaryContainer, Palette::tertiary, 30, 90},
    {&ColorScheme::error, Palette::error, 40, 80},
    {&ColorScheme::onError, Palette::error, 100, 20},
    {&ColorScheme::errorContainer, Palette::error, 90, 30},
    {&ColorScheme::onErrorContainer, Palette::error, 30, 90},
    {&ColorScheme::surface, Palette::neutral, 98, 6},
    {&ColorScheme::onSurface, Palette::neutral, 10, 90},
    {&ColorScheme::surfaceVariant, Palette::neutralVariant, 90, 30},
    {&ColorScheme::onSurfaceVariant, Palette::neutralVariant, 30, 80},
    {&ColorScheme::surfaceContainerLowest, Palette::neutral, 100, 4},
    {&ColorScheme::surfaceContainerLow, Palette::neutral, 96, 10},
    {&ColorScheme::surfaceContainer, Palette::neutral, 94, 12},
    {&ColorScheme::surfaceContainerHigh, Palette::neutral, 92, 17},
    {&ColorScheme::surfaceContainerHighest, Palette::neutral, 90, 22},
    {&ColorScheme::outline, Palette::neutralVariant, 50, 60},
    {&ColorScheme::outlineVariant, Palette::neutralVariant, 80, 30},
    {&ColorScheme::inverseSurface, Palette::neutral, 20, 90},
    {&ColorScheme::onInverseSurface, Palette::neutral, 95, 20},
    {&ColorScheme::inversePrimary, Palette::primary, 80, 40},
    {&ColorScheme::shadow, Palette::neutral, 0, 0},
    {&ColorScheme::scrim, Palette::neutral, 0, 0},
};
// ColorScheme is made of Argb fields alone, so its size counts them, and a field added without a
// row stops the build.
static_assert(std::size(kRoles) * sizeof(Argb) == sizeof(ColorScheme), "every role has a row");

// A tonal palette: one hue and chroma, any tone.
struct TonalPalette {
  double hue;
  double chroma;
};

}  // namespace

ColorScheme tonalSpotScheme(Argb seed, Brightness brightness) {
  const Hct source = hctFromArgb(seed);
  // Wraps past the full circle: a seed hue of 330 gives 390, hence 30.
  const double tertiaryHue = std::fmod(source.hue + 60.0, 360.0);
  // Indexed by Palette.
  const std::array<TonalPalette, 6> palettes = {{
      {source.hue, 36.0},
      {source.hue, 16.0},
      {tertiaryHue, 24.0},
      {source.hue, 6.0},
      {source.hue, 8.0},
      {25.0, 84.0},
  }};
  ColorScheme scheme{};
  for (const Role& role : kRoles) {
    const TonalPalette& palette = palettes[static_cast<std::size_t>(role.palette)];
    const double tone = brightness == Brightness::light ? role.lightTone : role.darkTone;
    // In the light theme primary takes the seed's hue at chroma 36 and tone 40; in the dark one,
    // the same at tone 80.
    scheme.*role.field = argbFromHct({palette.hue, palette.chroma, tone});
  }
  return scheme;
}

}  // namespace mornel
