#pragma once

#include <optional>
#include <string_view>

#include "async/future.h"
#include "state/provider.h"

namespace mornel {

// In the order of the cycle the theme button walks through.
enum class ThemeMode { system, light, dark };

// The stored form: "system", "light" or "dark".
std::string_view themeModeName(ThemeMode mode);

// The theme mode, restored from and written to the "themeMode" setting.
class ThemeModeController : public Notifier<ThemeMode> {
 public:
  ThemeMode build() override;
  // The new mode is in effect at once; the completion is that of its settings write.
  Completion set(ThemeMode mode);
  // system → light → dark → system.
  Completion toggle();
};

inline const NotifierProvider<ThemeModeController> themeModeProvider{"themeModeProvider"};

}  // namespace mornel
