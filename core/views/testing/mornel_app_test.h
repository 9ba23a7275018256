#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_spec.h"
#include "mornel_app.h"
#include "testing/testdata.h"
#include "ui/color_scheme.h"

namespace mornel::views_testing {

// The frame's identity in widget tests; a utility's tests pass their own.
AppSpec testAppSpec();

// The frame with an empty body: the home screen of the frame's own tests.
QWidget* emptyShellHome(ProviderContainer& root, QWidget* parent);

// Starts the real frame the way the desktop program does (MornelBootstrap::run through
// startMornelApp, real controllers, settings.json in a scratch MORNEL_DATA_DIR) in a fresh
// top-level window, and links opened through the frame are recorded instead of sent to a browser.
// The language sources are fixed: nothing in the environment or installer, system "en-US".
//
//   class MyTest : public mornel::views_testing::MornelAppTest {};
//   TEST_F(MyTest, Something) {
//     start(photoScalerSpec(), [](auto& root, auto* parent) { return new MyHome(root, parent); });
//     auto* button = find<QToolButton>("themeButton");
//     ...
//     stop();                       // close: views, then the root scope; settings are on disk
//     EXPECT_EQ(storedString("themeMode"), "light");
//   }
class MornelAppTest : public ::testing::Test {
 protected:
  ~MornelAppTest() override;

  // What the operating system reports as the user's locale; set before start().
  std::string systemLocale = "en-US";

  MornelApp& start(const AppSpec& spec = testAppSpec(), const HomeBuilder& home = emptyShellHome,
                   std::vector<Override> overrides = {});
  // The desktop's dark setting as the appearance watcher would report it; light after start().
  void setSystemBrightness(Brightness brightness);
  // Closes the window and destroys it: the views, then the root scope, whose store finishes its writes.
  void stop();

  QWidget& window() { return *window_; }
  MornelApp& app() { return *app_; }
  ProviderContainer& root() { return app_->root(); }

  // The folder given as MORNEL_DATA_DIR; settings.json is in <folder>/<spec id>.
  const std::filesystem::path& dataFolder() const { return dataDir_.path(); }
  std::filesystem::path settingsFile() const;
  // settings.json as text, empty when there is none.
  std::string storedSettingsText() const;
  // A string stored in settings.json once every write started so far has ended; nothing when absent.
  std::optional<std::string> storedString(const std::string& key);

  // The widget or object with this object name in the window (or any top-level window, for
  // dialogs and menus); fails the test when there is none.
  template <class T>
  T* find(const QString& objectName) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->objectName() == objectName) {
        if (auto* found = qobject_cast<T*>(top)) return found;
      }
      if (auto* found = top->findChild<T*>(objectName)) return found;
    }
    ADD_FAILURE() << "no " << objectName.toStdString();
    return nullptr;
  }

  // Lets animations (the 200 ms theme fade) and queued work finish.
  static void settle();

  // Saves the window, with any open pop-ups (menus, dialogs) drawn over it where they stand, as
  // <name>.png in the folder named by PHOTO_SCALER_SCREENSHOTS (scripts/screenshots.sh sets it).
  void saveScreenshot(const QString& name, const std::vector<QWidget*>& popups = {});

  // Skips the calling test unless screenshots are asked for.
#define REQUIRE_SCREENSHOTS()                                                                  \
  do {                                                                                         \
    if (qEnvironmentVariableIsEmpty("PHOTO_SCALER_SCREENSHOTS"))                               \
      GTEST_SKIP() << "screenshots are rendered by scripts/screenshots.sh (PHOTO_SCALER_SCREENSHOTS)"; \
  } while (0)

  // The links the frame asked to open, in order.
  std::vector<std::string> openedUrls() const { return *openedUrls_; }

 private:
  ::testing_support::TempDir dataDir_;
  std::string specId_;
  std::unique_ptr<QWidget> window_;
  MornelApp* app_ = nullptr;
  std::shared_ptr<std::vector<std::string>> openedUrls_ = std::make_shared<std::vector<std::string>>();
};

}  // namespace mornel::views_testing
