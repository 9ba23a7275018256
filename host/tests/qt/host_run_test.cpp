#include "host_run.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QDir>
#include <QProcess>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "testing/testdata.h"

namespace host {
namespace {

// Counts every top-level window that is shown.
class ShowCounter : public QObject {
 public:
  int shown = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) ++shown;
    return false;
  }
};

TEST(HostRunTest, WithoutTheModuleExitsWithOneAndShowsNoWindow) {
  testing_support::TempDir folder;
  std::filesystem::create_directories(folder / "data");
  ShowCounter counter;
  qApp->installEventFilter(&counter);
  const int code = RunHost(*qApp, QString::fromStdString(folder.path().string()), {});
  qApp->removeEventFilter(&counter);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(counter.shown, 0);
}

// The real module from the build: it starts, shows the window, and a setting changed just before
// the window closes is on disk when RunHost returns.
TEST(HostRunTest, RunsTheModuleAndClosingLosesNothing) {
  testing_support::TempDir settings;
  qputenv("MORNEL_DATA_DIR", QByteArray::fromStdString(settings.path().string()));
  qputenv("MORNEL_LOCALE", "en");
  QWidget* shownWindow = nullptr;
  QTimer::singleShot(0, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->isVisible()) shownWindow = top;
    }
    ASSERT_NE(shownWindow, nullptr);
    EXPECT_EQ(shownWindow->windowTitle(), "Photo Scaler");
    EXPECT_EQ(shownWindow->size(), QSize(1100, 760));
    EXPECT_EQ(shownWindow->minimumSize(), QSize(680, 480));
    // The application icon drawn in each of its sizes, none scaled from another.
    QList<QSize> iconSizes;
    for (const int size : kWindowIconSizes) {
      iconSizes.append(QSize(size, size));
      EXPECT_FALSE(shownWindow->windowIcon().pixmap(QSize(size, size)).isNull()) << size;
    }
    EXPECT_EQ(shownWindow->windowIcon().availableSizes(), iconSizes);
    auto* themeButton = shownWindow->findChild<QToolButton*>("themeButton");
    ASSERT_NE(themeButton, nullptr);
    themeButton->click();
    shownWindow->close();
  });
  // Before the module runs: the host's own hidden window at its start values.
  bool sawHostWindow = false;
  const auto hostWindow = [&sawHostWindow](QWidget& window) {
    sawHostWindow = true;
    EXPECT_EQ(window.windowTitle(), "photo_scaler");
    EXPECT_EQ(window.geometry(), QRect(10, 10, 1280, 720));
    EXPECT_FALSE(window.isVisible());
  };
  const int code = RunHost(*qApp, QStringLiteral(PHOTO_SCALER_HOST_DIR), {"--ignored"}, hostWindow);
  EXPECT_TRUE(sawHostWindow);
  qunsetenv("MORNEL_DATA_DIR");
  qunsetenv("MORNEL_LOCALE");
  EXPECT_EQ(code, 0);
  std::ifstream file(settings / "photo-scaler" / "settings.json");
  const auto stored = nlohmann::json::parse(file, nullptr, false);
  EXPECT_EQ(stored.value("themeMode", ""), "light");
}

// The program itself, from another folder, with an empty data folder beside a copy of it.
TEST(HostRunTest, ProgramWithoutItsModuleExitsWithOne) {
  testing_support::TempDir folder;
  std::filesystem::create_directories(folder / "data");
  std::filesystem::copy_file(PHOTO_SCALER_HOST_EXE, folder / "photo_scaler");
  QProcess program;
  program.setWorkingDirectory(QDir::tempPath());
  program.start(QString::fromStdString((folder / "photo_scaler").string()), {});
  ASSERT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 1);
}

}  // namespace
}  // namespace host
