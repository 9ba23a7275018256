/*
 * Checks how the theme mode and the desktop's brightness combine. The first test puts the rule
 * through a table. The second changes both inputs in a live container and records what a listener
 * hears.
 */
#include "ui/active_theme.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/app_providers.h"
#include "services/settings.h"
#include "testing/testdata.h"
#include "ui/theme.h"

namespace mornel {
namespace {

TEST(ActiveThemeTest, ModeChoosesUnlessItFollowsTheSystem) {
  struct Case {
    ThemeMode mode;
    Brightness system;
    Brightness active;
  };
  // Each fixed mode is paired with the opposite system brightness, so a result copied from the
  // system would fail.
  const Case cases[] = {
      {ThemeMode::system, Brightness::light, Brightness::light},
      {ThemeMode::system, Brightness::dark, Brightness::dark},
      {ThemeMode::light, Brightness::dark, Brightness::light},
      {ThemeMode::dark, Brightness::light, Brightness::dark},
  };
  for (const auto& [mode, system, active] : cases) {
    EXPECT_EQ(activeBrightness(mode, system), active) << themeModeName(mode);
  }
}

// The scheme follows both the stored mode and the desktop's setting while running.
TEST(ActiveThemeTest, SchemeFollowsTheModeAndTheSystem) {
  // Declared before the container, so the folder is destroyed after it.
  testing_support::TempDir folder;
  ProviderContainer root({settingsServiceProvider.overrideWithValue(
      std::make_shared<JsonSettingsService>(folder.path().string()))});
  std::vector<ColorScheme> heard;
  auto subscription = root.listen(colorSchemeProvider, [&heard](const ColorScheme& scheme) { heard.push_back(scheme); });
  EXPECT_EQ(root.read(colorSchemeProvider), MornelTheme::light());

  root.notifier(systemBrightnessProvider).set(Brightness::dark);
  root.notifier(themeModeProvider).set(ThemeMode::light);
  root.notifier(themeModeProvider).set(ThemeMode::system);
  root.notifier(systemBrightnessProvider).set(Brightness::light);

  // Dark system, light mode, back to the dark system, then light system. The starting scheme is
  // not reported to the listener.
  const std::vector<ColorScheme> expected = {MornelTheme::dark(), MornelTheme::light(), MornelTheme::dark(),
                                             MornelTheme::light()};
  EXPECT_EQ(heard, expected);
}

}  // namespace
}  // namespace mornel
