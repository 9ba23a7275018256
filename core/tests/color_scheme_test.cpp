/*
 * Compares the colour-space conversions and the generated schemes with fixed reference values. The
 * first tables check measuring a colour, turning the measurement back into the same colour, and
 * solving requests that lie outside the gamut or at its limits. The scheme tests then go through
 * one list of roles, so a mismatch is reported by role name. The maker's two themes have tables
 * with named fields, and further seeds are listed by position. Colours are compared as hexadecimal
 * text, which makes a failure readable next to the tables.
 */
#include "ui/color_scheme.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "ui/hct.h"
#include "ui/theme.h"

// Every expected colour and measurement here was computed with @material/material-color-utilities 0.4.0:
// SchemeTonalSpot at contrast level 0 with its default (2021) colour spec, each role read through
// MaterialDynamicColors; Hct.fromInt and Hct.from for the colour space.

namespace mornel {
namespace {

std::string hex(Argb argb) {
  // Room for "0x", eight digits and the terminating zero: 2 + 8 + 1 = 11. The zero padding keeps a
  // colour with a small alpha at full width, so all texts line up.
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", argb);
  return text;
}

struct HctCase {
  Argb argb;
  double hue, chroma, tone;
};

// The rows include the corners of the gamut and the neutral colours. White and mid grey do not
// measure as chroma 0 here: they come out at about 2.87 and 1.90 with a hue near 209.49, and this
// faint tint decides the schemes made from them further down. Black has no measurable hue and must
// give exactly zero for all three values.
const HctCase kHctCases[] = {
    {0xFF3D5AFE, 279.16343781208093, 76.362582579362297, 46.258151783470758},
    {0xFFFF0000, 27.408225137158738, 113.35788739379785, 53.232881785842451},
    {0xFF00FF00, 142.13989350764564, 108.41006052028888, 87.737033473544216},
    {0xFF0000FF, 282.78817956187277, 87.230693680325388, 32.302586667249486},
    {0xFFFFFFFF, 209.49195947383808, 2.8690352036774005, 100.00000000000000},
    {0xFF000000, 0.0000000000000000, 0.0000000000000000, 0.0000000000000000},
    {0xFF808080, 209.49382556955621, 1.8960216149953222, 53.585013452169022},
    {0xFFFFEB3B, 104.00799391678113, 62.265519799573809, 92.128321886986768},
    {0xFF6750A4, 298.98099721070395, 47.856526374970294, 40.083244087462418},
    // Alpha plays no part.
    {0x803D5AFE, 279.16343781208093, 76.362582579362297, 46.258151783470758},
};

// The hue is compared as a plain number without wrapping, so 359.9999999999 would not match an
// expected 0. The tolerance is far below what one step in a colour byte changes, so even small
// differences in constants or in the order of rounding show up.
TEST(HctTest, MeasuresHueChromaAndTone) {
  for (const HctCase& c : kHctCases) {
    const Hct hct = hctFromArgb(c.argb);
    EXPECT_NEAR(hct.hue, c.hue, 1e-9) << hex(c.argb);
    EXPECT_NEAR(hct.chroma, c.chroma, 1e-9) << hex(c.argb);
    EXPECT_NEAR(hct.tone, c.tone, 1e-9) << hex(c.argb);
  }
}

TEST(HctTest, ColoursSurviveARoundTripAsOpaque) {
  // Setting the alpha bits gives the expected result: 0x803D5AFE becomes 0xFF3D5AFE, because the
  // measurement drops the alpha and the solver returns an opaque colour. The match must be exact
  // to the byte, even for pure red, green and blue, which sit on the edge of the gamut where a
  // solver could easily land one step off.
  for (const HctCase& c : kHctCases)
    EXPECT_EQ(hex(argbFromHct(hctFromArgb(c.argb))), hex(c.argb | 0xFF000000));
}

struct SolveCase {
  const char* name;
  Hct request;
  Argb expected;
};

// Each group covers a different situation for the solver. Chroma 0 and 0.00001 must give the same
// grey whatever the hue. Chroma 200 is more than sRGB can show, so the result keeps hue and tone
// and gives up chroma. Tones within 0.00005 of either end become black or white although chroma is
// requested. The last rows wrap the hue: -30 becomes 330, 390 becomes 30 and 720.5 becomes 0.5.
const SolveCase kSolveCases[] = {
    {"no chroma gives grey", {0, 0, 50}, 0xFF777777},
    {"nearly no chroma gives grey", {180, 0.00001, 50}, 0xFF777777},
    {"in gamut, light", {282.78, 36, 80}, 0xFFBEC2FF},
    {"in gamut, dark", {282.78, 36, 40}, 0xFF555992},
    {"the measurement of pure red", {27.4, 113.4, 53.2}, 0xFFFF0000},
    {"too much chroma, light yellow-green", {120, 200, 90}, 0xFFD1F100},
    {"too much chroma, dark yellow-green", {120, 200, 10}, 0xFF181E00},
    {"too much chroma, mid blue", {240, 200, 50}, 0xFF007FB4},
    {"too much chroma, near white", {300, 200, 98}, 0xFFFEF7FF},
    {"tone 0 is black", {0, 50, 0}, 0xFF000000},
    {"tone 100 is white", {0, 50, 100}, 0xFFFFFFFF},
    {"tone just below 100 is white", {45, 80, 99.99995}, 0xFFFFFFFF},
    {"tone just above 0 is black", {200, 60, 0.00005}, 0xFF000000},
    {"negative hue wraps", {-30, 30, 50}, 0xFF926A91},
    {"hue above 360 wraps", {390, 30, 50}, 0xFFA6675A},
    {"hue two turns around", {720.5, 60, 70}, 0xFFFF84AE},
};

TEST(HctTest, SolvesForTheClosestColourInGamut) {
  for (const SolveCase& c : kSolveCases) EXPECT_EQ(hex(argbFromHct(c.request)), hex(c.expected)) << c.name;
}

// Pairs each role's name with a pointer to its field, so one loop can read the same role from two
// schemes and name it in the failure. The order follows the fields of ColorScheme, which the
// designated initialisers below must also follow to compile.
const std::pair<const char*, Argb ColorScheme::*> kRoles[] = {
    {"primary", &ColorScheme::primary},
    {"onPrimary", &ColorScheme::onPrimary},
    {"primaryContainer", &ColorScheme::primaryContainer},
    {"onPrimaryContainer", &ColorScheme::onPrimaryContainer},
    {"secondary", &ColorScheme::secondary},
    {"onSecondary", &ColorScheme::onSecondary},
    {"secondaryContainer", &ColorScheme::secondaryContainer},
    {"onSecondaryContainer", &ColorScheme::onSecondaryContainer},
    {"tertiary", &ColorScheme::tertiary},
    {"onTertiary", &ColorScheme::onTertiary},
    {"tertiaryContainer", &ColorScheme::tertiaryContainer},
    {"onTertiaryContainer", &ColorScheme::onTertiaryContainer},
    {"error", &ColorScheme::error},
    {"onError", &ColorScheme::onError},
    {"errorContainer", &ColorScheme::errorContainer},
    {"onErrorContainer", &ColorScheme::onErrorContainer},
    {"surface", &ColorScheme::surface},
    {"onSurface", &ColorScheme::onSurface},
    {"surfaceVariant", &ColorScheme::surfaceVariant},
    {"onSurfaceVariant", &ColorScheme::onSurfaceVariant},
    {"surfaceContainerLowest", &ColorScheme::surfaceContainerLowest},
    {"surfaceContainerLow", &ColorScheme::surfaceContainerLow},
    {"surfaceContainer", &ColorScheme::surfaceContainer},
    {"surfaceContainerHigh", &ColorScheme::surfaceContainerHigh},
    {"surfaceContainerHighest", &ColorScheme::surfaceContainerHighest},
    {"outline", &ColorScheme::outline},
    {"outlineVariant", &ColorScheme::outlineVariant},
    {"inverseSurface", &ColorScheme::inverseSurface},
    {"onInverseSurface", &ColorScheme::onInverseSurface},
    {"inversePrimary", &ColorScheme::inversePrimary},
    {"shadow", &ColorScheme::shadow},
    {"scrim", &ColorScheme::scrim},
};
// With 32 rows this holds only while ColorScheme consists of exactly 32 colours. A new field
// without a row stops the build instead of going unchecked. Only the number is compared, so each
// row must name a different field.
static_assert(std::size(kRoles) * sizeof(Argb) == sizeof(ColorScheme), "every role is compared");

// Checks role by role instead of comparing whole schemes, and the expectations do not stop the
// test, so one run lists all roles that differ. The context comes first in the message, as in
// "light: onPrimary".
void expectScheme(const ColorScheme& actual, const ColorScheme& expected, const std::string& context) {
  for (const auto& [name, role] : kRoles)
    EXPECT_EQ(hex(actual.*role), hex(expected.*role)) << context << ": " << name;
}

// The seed itself does not appear among the roles: primary is 0xFF525A92, a more muted colour, not
// 0xFF3D5AFE. In the light scheme the surface containers start at white and get darker from lowest
// to highest.
const ColorScheme kMakerLight = {
    .primary = 0xFF525A92,
    .onPrimary = 0xFFFFFFFF,
    .primaryContainer = 0xFFDEE0FF,
    .onPrimaryContainer = 0xFF3A4379,
    .secondary = 0xFF5B5D72,
    .onSecondary = 0xFFFFFFFF,
    .secondaryContainer = 0xFFE0E1F9,
    .onSecondaryContainer = 0xFF434559,
    .tertiary = 0xFF77536D,
    .onTertiary = 0xFFFFFFFF,
    .tertiaryContainer = 0xFFFFD7F1,
    .onTertiaryContainer = 0xFF5D3C54,
    .error = 0xFFBA1A1A,
    .onError = 0xFFFFFFFF,
    .errorContainer = 0xFFFFDAD6,
    .onErrorContainer = 0xFF93000A,
    .surface = 0xFFFBF8FF,
    .onSurface = 0xFF1B1B21,
    .surfaceVariant = 0xFFE3E1EC,
    .onSurfaceVariant = 0xFF46464F,
    .surfaceContainerLowest = 0xFFFFFFFF,
    .surfaceContainerLow = 0xFFF5F2FA,
    .surfaceContainer = 0xFFEFEDF4,
    .surfaceContainerHigh = 0xFFE9E7EF,
    .surfaceContainerHighest = 0xFFE4E1E9,
    .outline = 0xFF767680,
    .outlineVariant = 0xFFC7C5D0,
    .inverseSurface = 0xFF303036,
    .onInverseSurface = 0xFFF2EFF7,
    .inversePrimary = 0xFFBBC3FF,
    .shadow = 0xFF000000,
    .scrim = 0xFF000000,
};

// Mirrors the light table in several places: primary here is inversePrimary there and the reverse,
// and the container colours swap with the colours drawn on them. The surface containers run the
// other way, starting darker than surface at 0xFF0D0E13 and getting lighter up to 0xFF34343A.
const ColorScheme kMakerDark = {
    .primary = 0xFFBBC3FF,
    .onPrimary = 0xFF232C61,
    .primaryContainer = 0xFF3A4379,
    .onPrimaryContainer = 0xFFDEE0FF,
    .secondary = 0xFFC4C5DD,
    .onSecondary = 0xFF2D2F42,
    .secondaryContainer = 0xFF434559,
    .onSecondaryContainer = 0xFFE0E1F9,
    .tertiary = 0xFFE6BAD7,
    .onTertiary = 0xFF44263D,
    .tertiaryContainer = 0xFF5D3C54,
    .onTertiaryContainer = 0xFFFFD7F1,
    .error = 0xFFFFB4AB,
    .onError = 0xFF690005,
    .errorContainer = 0xFF93000A,
    .onErrorContainer = 0xFFFFDAD6,
    .surface = 0xFF131318,
    .onSurface = 0xFFE4E1E9,
    .surfaceVariant = 0xFF46464F,
    .onSurfaceVariant = 0xFFC7C5D0,
    .surfaceContainerLowest = 0xFF0D0E13,
    .surfaceContainerLow = 0xFF1B1B21,
    .surfaceContainer = 0xFF1F1F25,
    .surfaceContainerHigh = 0xFF29292F,
    .surfaceContainerHighest = 0xFF34343A,
    .outline = 0xFF90909A,
    .outlineVariant = 0xFF46464F,
    .inverseSurface = 0xFFE4E1E9,
    .onInverseSurface = 0xFF303036,
    .inversePrimary = 0xFF525A92,
    .shadow = 0xFF000000,
    .scrim = 0xFF000000,
};

TEST(MornelThemeTest, LightAndDarkAreThePublishedSchemesOfTheSeed) {
  // Both tables are valid for this seed only. If the seed changes, this line fails first and
  // explains the many role failures after it; the two tables then have to be computed again.
  EXPECT_EQ(MornelTheme::kSeed, 0xFF3D5AFEu);
  expectScheme(MornelTheme::light(), kMakerLight, "light");
  expectScheme(MornelTheme::dark(), kMakerDark, "dark");
}

// One seed with one brightness and the full scheme expected for it. The colours are given by
// position, so a change in the order of ColorScheme's fields would silently shift them to other
// roles, while the tables with named fields would stop compiling.
struct SchemeCase {
  const char* name;
  Argb seed;
  Brightness brightness;
  ColorScheme expected;
};

// Roles in the order of ColorScheme's fields.
const SchemeCase kSchemeCases[] = {
    {"violet",
     0xFF6750A4,
     Brightness::light,
     {0xFF65558F, 0xFFFFFFFF, 0xFFE9DDFF, 0xFF4D3D75, 0xFF625B71, 0xFFFFFFFF, 0xFFE8DEF8, 0xFF4A4458,
      0xFF7E5260, 0xFFFFFFFF, 0xFFFFD9E3, 0xFF633B48, 0xFFBA1A1A, 0xFFFFFFFF, 0xFFFFDAD6, 0xFF93000A,
      0xFFFDF7FF, 0xFF1D1B20, 0xFFE7E0EB, 0xFF49454E, 0xFFFFFFFF, 0xFFF8F2FA, 0xFFF2ECF4, 0xFFECE6EE,
      0xFFE6E0E9, 0xFF7A757F, 0xFFCAC4CF, 0xFF322F35, 0xFFF5EFF7, 0xFFCFBDFE, 0xFF000000, 0xFF000000}},
    {"violet",
     0xFF6750A4,
     Brightness::dark,
     {0xFFCFBDFE, 0xFF36275D, 0xFF4D3D75, 0xFFE9DDFF, 0xFFCBC2DB, 0xFF332D41, 0xFF4A4458, 0xFFE8DEF8,
      0xFFEFB8C8, 0xFF4A2532, 0xFF633B48, 0xFFFFD9E3, 0xFFFFB4AB, 0xFF690005, 0xFF93000A, 0xFFFFDAD6,
      0xFF141218, 0xFFE6E0E9, 0xFF49454E, 0xFFCAC4CF, 0xFF0F0D13, 0xFF1D1B20, 0xFF211F24, 0xFF2B292F,
      0xFF36343A, 0xFF948F99, 0xFF49454E, 0xFFE6E0E9, 0xFF322F35, 0xFF65558F, 0xFF000000, 0xFF000000}},
    {"red",
     0xFFB3261E,
     Brightness::light,
     {0xFF904A42, 0xFFFFFFFF, 0xFFFFDAD5, 0xFF73342C, 0xFF775652, 0xFFFFFFFF, 0xFFFFDAD5, 0xFF5D3F3B,
      0xFF705C2E, 0xFFFFFFFF, 0xFFFCDFA6, 0xFF574419, 0xFFBA1A1A, 0xFFFFFFFF, 0xFFFFDAD6, 0xFF93000A,
      0xFFFFF8F7, 0xFF231918, 0xFFF5DDDA, 0xFF534341, 0xFFFFFFFF, 0xFFFFF0EE, 0xFFFCEAE7, 0xFFF7E4E1,
      0xFFF1DEDC, 0xFF857370, 0xFFD8C2BE, 0xFF392E2C, 0xFFFFEDEA, 0xFFFFB4AA, 0xFF000000, 0xFF000000}},
    {"red",
     0xFFB3261E,
     Brightness::dark,
     {0xFFFFB4AA, 0xFF561E18, 0xFF73342C, 0xFFFFDAD5, 0xFFE7BDB7, 0xFF442926, 0xFF5D3F3B, 0xFFFFDAD5,
      0xFFDFC38C, 0xFF3E2E04, 0xFF574419, 0xFFFCDFA6, 0xFFFFB4AB, 0xFF690005, 0xFF93000A, 0xFFFFDAD6,
      0xFF1A1110, 0xFFF1DEDC, 0xFF534341, 0xFFD8C2BE, 0xFF140C0B, 0xFF231918, 0xFF271D1C, 0xFF322826,
      0xFF3D3231, 0xFFA08C89, 0xFF534341, 0xFFF1DEDC, 0xFF392E2C, 0xFF904A42, 0xFF000000, 0xFF000000}},
    {"yellow",
     0xFFFFEB3B,
     Brightness::light,
     {0xFF685F12, 0xFFFFFFFF, 0xFFF1E48A, 0xFF4F4800, 0xFF645F41, 0xFFFFFFFF, 0xFFEBE3BD, 0xFF4B472B,
      0xFF406652, 0xFFFFFFFF, 0xFFC2ECD3, 0xFF294E3B, 0xFFBA1A1A, 0xFFFFFFFF, 0xFFFFDAD6, 0xFF93000A,
      0xFFFFF9EB, 0xFF1D1C13, 0xFFE8E2D0, 0xFF4A473A, 0xFFFFFFFF, 0xFFF9F3E5, 0xFFF3EEE0, 0xFFEDE8DA,
      0xFFE7E2D5, 0xFF7B7768, 0xFFCBC6B5, 0xFF323027, 0xFFF6F0E3, 0xFFD4C871, 0xFF000000, 0xFF000000}},
    {"yellow",
     0xFFFFEB3B,
     Brightness::dark,
     {0xFFD4C871, 0xFF363100, 0xFF4F4800, 0xFFF1E48A, 0xFFCEC7A3, 0xFF343117, 0xFF4B472B, 0xFFEBE3BD,
      0xFFA7D0B7, 0xFF103726, 0xFF294E3B, 0xFFC2ECD3, 0xFFFFB4AB, 0xFF690005, 0xFF93000A, 0xFFFFDAD6,
      0xFF15130C, 0xFFE7E2D5, 0xFF4A473A, 0xFFCBC6B5, 0xFF0F0E07, 0xFF1D1C13, 0xFF212017, 0xFF2C2A21,
      0xFF37352C, 0xFF959181, 0xFF4A473A, 0xFFE7E2D5, 0xFF323027, 0xFF685F12, 0xFF000000, 0xFF000000}},
    {"teal",
     0xFF00796B,
     Brightness::light,
     {0xFF006B5E, 0xFFFFFFFF, 0xFF9FF2E2, 0xFF005047, 0xFF4A635E, 0xFFFFFFFF, 0xFFCDE8E1, 0xFF334B46,
      0xFF446179, 0xFFFFFFFF, 0xFFCAE6FF, 0xFF2C4A60, 0xFFBA1A1A, 0xFFFFFFFF, 0xFFFFDAD6, 0xFF93000A,
      0xFFF4FBF8, 0xFF171D1B, 0xFFDAE5E1, 0xFF3F4946, 0xFFFFFFFF, 0xFFEFF5F2, 0xFFE9EFEC, 0xFFE3EAE7,
      0xFFDDE4E1, 0xFF6F7976, 0xFFBEC9C5, 0xFF2B3230, 0xFFECF2EF, 0xFF83D5C6, 0xFF000000, 0xFF000000}},
    {"teal",
     0xFF00796B,
     Brightness::dark,
     {0xFF83D5C6, 0xFF003730, 0xFF005047, 0xFF9FF2E2, 0xFFB1CCC5, 0xFF1C3530, 0xFF334B46, 0xFFCDE8E1,
      0xFFACCAE5, 0xFF133348, 0xFF2C4A60, 0xFFCAE6FF, 0xFFFFB4AB, 0xFF690005, 0xFF93000A, 0xFFFFDAD6,
      0xFF0E1513, 0xFFDDE4E1, 0xFF3F4946, 0xFFBEC9C5, 0xFF090F0E, 0xFF171D1B, 0xFF1B211F, 0xFF252B2A,
      0xFF303634, 0xFF899390, 0xFF3F4946, 0xFFDDE4E1, 0xFF2B3230, 0xFF006B5E, 0xFF000000, 0xFF000000}},
    {"grey, which CAM16 sees as a faint blue-green",
     0xFF808080,
     Brightness::light,
     {0xFF006874, 0xFFFFFFFF, 0xFF9EEFFD, 0xFF004F58, 0xFF4A6267, 0xFFFFFFFF, 0xFFCDE7EC, 0xFF334B4F,
      0xFF525E7D, 0xFFFFFFFF, 0xFFDAE2FF, 0xFF3B4664, 0xFFBA1A1A, 0xFFFFFFFF, 0xFFFFDAD6, 0xFF93000A,
      0xFFF5FAFB, 0xFF171D1E, 0xFFDBE4E6, 0xFF3F484A, 0xFFFFFFFF, 0xFFEFF5F6, 0xFFE9EFF0, 0xFFE3E9EA,
      0xFFDEE3E5, 0xFF6F797A, 0xFFBFC8CA, 0xFF2B3133, 0xFFECF2F3, 0xFF82D3E0, 0xFF000000, 0xFF000000}},
    {"grey, which CAM16 sees as a faint blue-green",
     0xFF808080,
     Brightness::dark,
     {0xFF82D3E0, 0xFF00363D, 0xFF004F58, 0xFF9EEFFD, 0xFFB1CBD0, 0xFF1C3438, 0xFF334B4F, 0xFFCDE7EC,
      0xFFBAC6EA, 0xFF24304D, 0xFF3B4664, 0xFFDAE2FF, 0xFFFFB4AB, 0xFF690005, 0xFF93000A, 0xFFFFDAD6,
      0xFF0E1415, 0xFFDEE3E5, 0xFF3F484A, 0xFFBFC8CA, 0xFF090F10, 0xFF171D1E, 0xFF1B2122, 0xFF252B2C,
      0xFF303637, 0xFF899294, 0xFF3F484A, 0xFFDEE3E5, 0xFF2B3133, 0xFF006874, 0xFF000000, 0xFF000000}},
    {"black, hue 0",
     0xFF000000,
     Brightness::light,
     {0xFF8C4A60, 0xFFFFFFFF, 0xFFFFD9E2, 0xFF703348, 0xFF74565F, 0xFFFFFFFF, 0xFFFFD9E2, 0xFF5A3F47,
      0xFF7C5635, 0xFFFFFFFF, 0xFFFFDCC1, 0xFF623F20, 0xFFBA1A1A, 0xFFFFFFFF, 0xFFFFDAD6, 0xFF93000A,
      0xFFFFF8F8, 0xFF22191C, 0xFFF2DDE1, 0xFF514347, 0xFFFFFFFF, 0xFFFFF0F2, 0xFFFAEAED, 0xFFF5E4E7,
      0xFFEFDFE1, 0xFF837377, 0xFFD5C2C6, 0xFF372E30, 0xFFFDEDEF, 0xFFFFB1C8, 0xFF000000, 0xFF000000}},
    {"black, hue 0",
     0xFF000000,
     Brightness::dark,
     {0xFFFFB1C8, 0xFF541D32, 0xFF703348, 0xFFFFD9E2, 0xFFE3BDC6, 0xFF422931, 0xFF5A3F47, 0xFFFFD9E2,
      0xFFEFBD94, 0xFF48290B, 0xFF623F20, 0xFFFFDCC1, 0xFFFFB4AB, 0xFF690005, 0xFF93000A, 0xFFFFDAD6,
      0xFF191113, 0xFFEFDFE1, 0xFF514347, 0xFFD5C2C6, 0xFF140C0E, 0xFF22191C, 0xFF261D20, 0xFF31282A,
      0xFF3C3235, 0xFF9E8C90, 0xFF514347, 0xFFEFDFE1, 0xFF372E30, 0xFF8C4A60, 0xFF000000, 0xFF000000}},
    {"white",
     0xFFFFFFFF,
     Brightness::light,
     {0xFF006874, 0xFFFFFFFF, 0xFF9EEFFD, 0xFF004F58, 0xFF4A6267, 0xFFFFFFFF, 0xFFCDE7EC, 0xFF334B4F,
      0xFF525E7D, 0xFFFFFFFF, 0xFFDAE2FF, 0xFF3B4664, 0xFFBA1A1A, 0xFFFFFFFF, 0xFFFFDAD6, 0xFF93000A,
      0xFFF5FAFB, 0xFF171D1E, 0xFFDBE4E6, 0xFF3F484A, 0xFFFFFFFF, 0xFFEFF5F6, 0xFFE9EFF0, 0xFFE3E9EA,
      0xFFDEE3E5, 0xFF6F797A, 0xFFBFC8CA, 0xFF2B3133, 0xFFECF2F3, 0xFF82D3E0, 0xFF000000, 0xFF000000}},
    {"white",
     0xFFFFFFFF,
     Brightness::dark,
     {0xFF82D3E0, 0xFF00363D, 0xFF004F58, 0xFF9EEFFD, 0xFFB1CBD0, 0xFF1C3438, 0xFF334B4F, 0xFFCDE7EC,
      0xFFBAC6EA, 0xFF24304D, 0xFF3B4664, 0xFFDAE2FF, 0xFFFFB4AB, 0xFF690005, 0xFF93000A, 0xFFFFDAD6,
      0xFF0E1415, 0xFFDEE3E5, 0xFF3F484A, 0xFFBFC8CA, 0xFF090F10, 0xFF171D1E, 0xFF1B2122, 0xFF252B2C,
      0xFF303637, 0xFF899294, 0xFF3F484A, 0xFFDEE3E5, 0xFF2B3133, 0xFF006874, 0xFF000000, 0xFF000000}},
};

// The seeds cover strong colours as well as neutral ones. Grey and white share the same expected
// schemes, because their measured hues are almost equal (about 209.49) and neither the seed's tone
// nor its chroma shows in the result. Black has hue 0 and therefore gives a pinkish scheme instead
// of a grey one. The error roles, shadow and scrim are the same for every seed at a given
// brightness.
TEST(TonalSpotSchemeTest, MatchesThePublishedSchemeForOtherSeeds) {
  for (const SchemeCase& c : kSchemeCases) {
    // Each seed appears twice under the same name, so the brightness is needed to tell the two
    // apart in a message such as "teal, dark: outline".
    const char* const brightness = c.brightness == Brightness::light ? "light" : "dark";
    expectScheme(tonalSpotScheme(c.seed, c.brightness), c.expected, std::string(c.name) + ", " + brightness);
  }
}

}  // namespace
}  // namespace mornel
