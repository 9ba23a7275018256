/*
 * Turns the theme mode into its stored word and back. Both setting and toggling go through set,
 * which changes the state first and then starts the settings write.
 */
#include "app/theme_mode.h"

#include <string>

#include "app/app_providers.h"

namespace mornel {

namespace {
// Reading and writing share this key; renaming it would orphan choices already stored.
constexpr const char* kThemeModeKey = "themeMode";
}

std::string_view themeModeName(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::light:
      return "light";
    case ThemeMode::dark:
      return "dark";
    case ThemeMode::system:
      return "system";
  }
  // Reached only by a value outside the enumerators.
  return "system";
}

ThemeMode ThemeModeController::build() {
  // Exact match only: anything else, "Dark" included, follows the system until the user picks again.
  const auto stored = ref().watch(settingsServiceProvider)->getString(kThemeModeKey);
  if (stored == "light") return ThemeMode::light;
  if (stored == "dark") return ThemeMode::dark;
  return ThemeMode::system;
}

Completion ThemeModeController::set(ThemeMode mode) {
  setState(mode);
  return ref().read(settingsServiceProvider)->setString(kThemeModeKey, std::string(themeModeName(mode)));
}

Completion ThemeModeController::toggle() {
  switch (state()) {
    case ThemeMode::system:
      return set(ThemeMode::light);
    case ThemeMode::light:
      return set(ThemeMode::dark);
    case ThemeMode::dark:
      // Leaves the switch for the return below, which also catches values outside the enumerators.
      break;
  }
  return set(ThemeMode::system);
}

}  // namespace mornel
