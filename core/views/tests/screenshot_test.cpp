// Renders the frame's states for docs/ (scripts/screenshots.sh); skipped in ordinary test runs.
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "about_dialog.h"
#include "mornel_app_test.h"

namespace mornel {
namespace {

// Drives the started application through themes, languages, menus and dialogs and saves a picture
// of each state under a given name. SetUp applies the REQUIRE_SCREENSHOTS condition before each
// test body. Within a test the states build on each other: a chosen language or theme stays for
// the later pictures, so moving a step changes what they show.
class FrameScreenshotTest : public views_testing::MornelAppTest {
 protected:
  void SetUp() override { REQUIRE_SCREENSHOTS(); }

  void chooseLanguage(const QString& label) {
    for (QAction* action : find<QMenu>("languageMenu")->actions()) {
      if (action->text() == label) action->trigger();
    }
  }
  void pressTheme(int times) {
    for (int i = 0; i < times; ++i) find<QToolButton>("themeButton")->click();
  }
  QMenu* openMenu(const char* button, const char* menu) {
    auto* owner = find<QToolButton>(button);
    auto* popup = find<QMenu>(menu);
    // The x offset lines up the right edges: a button 40 px wide with a menu 200 px wide gives 40
    // - 200 = -160. The y offset puts the menu just below the button.
    popup->popup(owner->mapToGlobal(QPoint(owner->width() - popup->sizeHint().width(), owner->height())));
    settle();
    return popup;
  }
};

TEST_F(FrameScreenshotTest, LightAndDark) {
  start();
  saveScreenshot("frame-light");
  // Starting from the system mode, the first press selects light and the second dark.
  pressTheme(2);
  saveScreenshot("frame-dark");
}

TEST_F(FrameScreenshotTest, LanguageMenu) {
  start();
  chooseLanguage(QStringLiteral("日本語"));
  saveScreenshot("frame-language-menu-ja", {openMenu("languageButton", "languageMenu")});
}

TEST_F(FrameScreenshotTest, AboutDialog) {
  start();
  chooseLanguage(QStringLiteral("Deutsch"));
  saveScreenshot("frame-overflow-menu-de", {openMenu("overflowButton", "overflowMenu")});
  find<QMenu>("overflowMenu")->hide();
  find<QAction>("aboutAction")->trigger();
  settle();
  saveScreenshot("frame-about-de", {find<MornelAboutDialog>("aboutDialog")});
  // click() bypasses the mouse, so the button responds even behind a modal dialog.
  pressTheme(2);
  saveScreenshot("frame-about-de-dark", {find<MornelAboutDialog>("aboutDialog")});
  find<QPushButton>("licencesButton")->click();
  settle();
  saveScreenshot("frame-licences-de-dark", {find<QDialog>("licencesDialog")});
}

TEST_F(FrameScreenshotTest, NarrowestWindowInRussian) {
  start();
  chooseLanguage(QStringLiteral("Русский"));
  window().resize(window().minimumSize());
  saveScreenshot("frame-minimum-ru");
}

}  // namespace
}  // namespace mornel
