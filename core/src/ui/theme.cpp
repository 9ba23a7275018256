/*
 * Generates both themes from the same seed, so only the brightness differs.
 */
#include "ui/theme.h"

namespace mornel {

ColorScheme MornelTheme::light() { return tonalSpotScheme(kSeed, Brightness::light); }

ColorScheme MornelTheme::dark() { return tonalSpotScheme(kSeed, Brightness::dark); }

}  // namespace mornel
