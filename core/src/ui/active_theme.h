#pragma once

#include "app/theme_mode.h"
#include "state/provider.h"
#include "ui/color_scheme.h"

namespace mornel {

// The desktop's own light or dark setting. The desktop program's appearance watcher is its one
// writer; without one (tests, a platform that tells nothing) it stays light.
class SystemBrightnessController : public Notifier<Brightness> {
 public:
  Brightness build() override { return Brightness::light; }
  void set(Brightness brightness) { setState(brightness); }
};

inline const NotifierProvider<SystemBrightnessController> systemBrightnessProvider{"systemBrightnessProvider"};

// The brightness in effect: the one the theme mode names, or the desktop's for `system`.
Brightness activeBrightness(ThemeMode mode, Brightness system);

inline const Provider<Brightness> activeBrightnessProvider{"activeBrightnessProvider", [](Ref& ref) {
  return activeBrightness(ref.watch(themeModeProvider), ref.watch(systemBrightnessProvider));
}};

// The colour roles every view paints with: the light or the dark theme, whichever is in effect.
extern const Provider<ColorScheme> colorSchemeProvider;

}  // namespace mornel
