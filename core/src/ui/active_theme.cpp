/*
 * Settles the brightness from the theme mode and the desktop's setting, and picks the matching
 * colour scheme, which is rebuilt when the watched brightness changes.
 */
#include "ui/active_theme.h"

#include "ui/theme.h"

namespace mornel {

Brightness activeBrightness(ThemeMode mode, Brightness system) {
  switch (mode) {
    case ThemeMode::light:
      return Brightness::light;
    case ThemeMode::dark:
      return Brightness::dark;
    case ThemeMode::system:
      break;
  }
  return system;
}

const Provider<ColorScheme> colorSchemeProvider{"colorSchemeProvider", [](Ref& ref) {
  return ref.watch(activeBrightnessProvider) == Brightness::dark ? MornelTheme::dark() : MornelTheme::light();
}};

}  // namespace mornel
