// Renders the home screen for docs/ (scripts/screenshots.sh); skipped in ordinary test runs.
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>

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

// The panel with its output options open, a folder chosen and a few set, for the README.
TEST_F(HomeScreenshotTest, OutputOptions) {
  for (const Look& look : kLooks) {
    startHome(R"({"resize.optionsOpen": 1, "resize.format": "webp", "resize.stripMetadata": 1,
                  "resize.maxBytes": 500000, "resize.outputDir": "/home/ana/Pictures/Holiday 2024/small"})");
    wear(look);
    QScrollBar* scroll = find<QScrollArea>("panelScroll")->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    save("options", look);
  }
}

// The output options closed and open in both themes, three languages and the smallest and a large
// window, for a person to look over; written only when screenshots are asked for, never to docs/
// by scripts/screenshots.sh, whose filter does not take it.
class OutputOptionsLooks : public HomeTest {};

TEST_F(OutputOptionsLooks, ClosedAndOpenInEveryThemeLanguageAndSize) {
  REQUIRE_SCREENSHOTS();
  const mornel::MornelLocale locales[] = {mornel::MornelLocale::en, mornel::MornelLocale::de, mornel::MornelLocale::ja};
  const QSize sizes[] = {{680, 480}, {1100, 760}};
  for (const bool open : {false, true})
    for (const mornel::MornelLocale locale : locales)
      for (const mornel::ThemeMode theme : {mornel::ThemeMode::light, mornel::ThemeMode::dark})
        for (const QSize size : sizes) {
          startHome(open ? R"({"resize.optionsOpen": 1, "resize.skipLarger": 1,
                               "resize.outputDir": "/home/ana/Pictures/Holiday 2024/small"})"
                         : nullptr);
          root().notifier(mornel::mornelLocaleProvider).set(locale);
          root().notifier(mornel::themeModeProvider).set(theme);
          window().resize(size);
          saveScreenshot(QStringLiteral("look-%1-%2-%3-%4x%5")
                             .arg(open ? "open" : "closed", locale == mornel::MornelLocale::en   ? "en"
                                                            : locale == mornel::MornelLocale::de ? "de"
                                                                                                 : "ja",
                                  theme == mornel::ThemeMode::light ? "light" : "dark")
                             .arg(size.width())
                             .arg(size.height()));
        }
}

// The Stop button of a busy run and a value field that holds the run back or names the value used,
// in the smallest window, for a person to look over; like OutputOptionsLooks, never written to docs/.
class RunAndFieldLooks : public HomeScreenshotTest {};

TEST_F(RunAndFieldLooks, StopAndFieldStatesInBothThemesAndTwoLanguages) {
  for (const Look& look : kLooks) {
    HeldRun run;
    startHome(R"({"resize.mode": "fit", "resize.width": 1280, "resize.height": 1280})", &run);
    window().resize(680, 480);
    home()->panel()->addPaths(photos());
    wear(look);
    home()->panel()->runResize();
    save("small-stop", look);
    run.complete({});
    ASSERT_TRUE(waitUntil([&] { return state().phase == ResizerPhase::idle; }));
    replaceText(*find<QLineEdit>("fitWidth"), "12O0");
    replaceText(*find<QLineEdit>("fitHeight"), "30000");
    save("small-fields", look);
  }
}

}  // namespace
}  // namespace photo_scaler::views_testing
