// Renders the home screen for docs/ (scripts/screenshots.sh); skipped in ordinary test runs.
#include <QListView>

#include "app/locale_controller.h"
#include "app/theme_mode.h"
#include "control_panel.h"
#include "home_fixture.h"
#include "theme_widgets.h"

namespace photo_scaler::views_testing {
namespace {

struct Look {
  mornel::MornelLocale locale;
  mornel::ThemeMode theme;
  const char* suffix;
};

constexpr Look kLooks[] = {
    {mornel::MornelLocale::en, mornel::ThemeMode::light, "en-light"},
    {mornel::MornelLocale::en, mornel::ThemeMode::dark, "en-dark"},
    {mornel::MornelLocale::ja, mornel::ThemeMode::light, "ja-light"},
    {mornel::MornelLocale::ja, mornel::ThemeMode::dark, "ja-dark"},
};

class HomeScreenshotTest : public HomeTest {
 protected:
  void SetUp() override { REQUIRE_SCREENSHOTS(); }

  void wear(const Look& look) {
    root().notifier(mornel::mornelLocaleProvider).set(look.locale);
    root().notifier(mornel::themeModeProvider).set(look.theme);
  }
  void save(const char* state, const Look& look) {
    saveScreenshot(QStringLiteral("home-%1-%2").arg(QLatin1String(state), QLatin1String(look.suffix)));
  }

  // Photos as a person would add them: two to shrink, one that already fits, one that went
  // missing and one that is no image at all.
  std::vector<std::string> photos() {
    std::vector<std::string> paths = {
        writeImage("harbour at dusk.jpg", 2400, 1600),   writeImage("family-portrait-2024.jpg", 1800, 2400),
        writeImage("logo.png", 640, 320),                writeImage("scanned receipt.jpg", 400, 300),
        (images() / "notes-from-the-trip.jpg").string(),
    };
    testing_support::writeBytes(paths[4], {'n', 'o', 't', 'e', 's'});
    return paths;
  }
};

TEST_F(HomeScreenshotTest, Empty) {
  for (const Look& look : kLooks) {
    startHome();
    wear(look);
    save("empty", look);
  }
}

TEST_F(HomeScreenshotTest, FinishedRun) {
  for (const Look& look : kLooks) {
    startHome(R"({"resize.mode": "fit", "resize.width": 1280, "resize.height": 1280, "resize.quality": 85})");
    auto paths = photos();
    home()->panel()->addPaths(paths);
    fs::remove(paths[3]);
    wear(look);
    home()->panel()->runResize();
    ASSERT_TRUE(waitUntil([&] { return find<TransientNote>("note")->isVisible(); }));
    save("results", look);
  }
}

TEST_F(HomeScreenshotTest, Busy) {
  for (const Look& look : kLooks) {
    HeldRun run;
    startHome(R"({"resize.mode": "width", "resize.width": 1920})", &run);
    std::vector<std::string> paths;
    for (int i = 0; i < 24; ++i) paths.push_back(writeImage("IMG_" + std::to_string(4810 + i) + ".jpg", 16, 12));
    home()->panel()->addPaths(paths);
    wear(look);
    home()->panel()->runResize();
    run.finishFile(9);
    ASSERT_TRUE(waitUntil([&] { return state().progress.finished == 9; }));
    save("busy", look);
    run.complete({});
  }
}

// The smallest window, in the languages with the longest and the widest texts.
TEST_F(HomeScreenshotTest, SmallestWindow) {
  constexpr Look kSmallLooks[] = {
      {mornel::MornelLocale::en, mornel::ThemeMode::light, "en-light"},
      {mornel::MornelLocale::de, mornel::ThemeMode::dark, "de-dark"},
      {mornel::MornelLocale::ru, mornel::ThemeMode::light, "ru-light"},
      {mornel::MornelLocale::ja, mornel::ThemeMode::dark, "ja-dark"},
  };
  for (const Look& look : kSmallLooks) {
    startHome(R"({"resize.mode": "fit", "resize.width": 1280, "resize.height": 1280})");
    wear(look);
    window().resize(680, 480);
    save("small-empty", look);
    home()->panel()->addPaths(photos());
    save("small-listed", look);
  }
}

}  // namespace
}  // namespace photo_scaler::views_testing
