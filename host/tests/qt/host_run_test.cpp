#include "host_run.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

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

// A close handled while the window is being shown, before the event loop runs, as one that comes
// through a loop nested in the start would be: the window is shown to the screen after it, and the
// run must still end rather than idle with it there.
TEST(HostRunTest, ACloseHandledWhileTheWindowIsShownEndsTheRun) {
  class CloseOnShow : public QObject {
   protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
        static_cast<QWidget*>(watched)->close();
      return false;
    }
  } closer;
  testing_support::TempDir settings;
  qputenv("MORNEL_DATA_DIR", QByteArray::fromStdString(settings.path().string()));
  // Instead of idling for ever.
  bool idled = false;
  QTimer stuck;
  stuck.setSingleShot(true);
  QObject::connect(&stuck, &QTimer::timeout, [&idled] {
    idled = true;
    QCoreApplication::quit();
  });
  stuck.start(20000);
  qApp->installEventFilter(&closer);
  const int code = RunHost(*qApp, QStringLiteral(PHOTO_SCALER_HOST_DIR), {});
  qApp->removeEventFilter(&closer);
  qunsetenv("MORNEL_DATA_DIR");
  EXPECT_FALSE(idled) << "the run went on after its window was closed";
  EXPECT_EQ(code, 0);
}

// SIGTERM, SIGHUP and SIGINT close the window as the user would: no new file starts, the files in
// hand are written whole, nothing half-written is left, and the exit status is 128 + the signal.
TEST(HostRunTest, StopSignalFinishesTheFilesInHand) {
  constexpr int kPhotos = 12;
  testing_support::TempDir photos;
  QImage photo(4000, 3000, QImage::Format_RGB32);
  for (int y = 0; y < photo.height(); ++y)
    for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(x * 7 + y, y * 3 ^ x, (x * y) >> 4));
  ASSERT_TRUE(photo.save(QString::fromStdString((photos / "p0.png").string())));
  nlohmann::json files = nlohmann::json::array();
  std::set<std::string> originals;
  for (int i = 0; i < kPhotos; ++i) {
    const std::string name = "p" + std::to_string(i) + ".png";
    if (i > 0) std::filesystem::copy_file(photos / "p0.png", photos / name);
    files.push_back((photos / name).string());
    originals.insert(name);
  }

  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    testing_support::TempDir settings;
    std::filesystem::create_directories(settings / "photo-scaler");
    std::ofstream(settings / "photo-scaler" / "settings.json")
        << nlohmann::json{{"locale", "en"}, {"resize.mode", "byWidth"}, {"resize.width", 3000},
                          {"resize.files", files.dump()}};
    qputenv("MORNEL_DATA_DIR", QByteArray::fromStdString(settings.path().string()));
    const auto outputs = [&photos, &originals] {
      std::set<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(photos.path()))
        if (!originals.contains(entry.path().filename().string())) names.insert(entry.path().filename().string());
      return names;
    };
    // The run starts once the listed files are known; the signal comes with its first output, while
    // the next files are in hand, long before the last could start.
    QTimer poll;
    bool clicked = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!clicked) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
          auto* button = top->findChild<QPushButton*>("resizeButton");
          if (button != nullptr && button->isEnabled()) {
            button->click();
            clicked = true;
          }
        }
      } else if (!outputs().empty()) {
        poll.stop();
        std::raise(signal);
      }
    });
    poll.start(5);
    const int code = RunHost(*qApp, QStringLiteral(PHOTO_SCALER_HOST_DIR), {});
    qunsetenv("MORNEL_DATA_DIR");
    EXPECT_EQ(code, 128 + signal);

    const std::set<std::string> written = outputs();
    EXPECT_FALSE(written.empty()) << "the file in hand when the signal came was not finished";
    EXPECT_LT(written.size(), std::size_t{kPhotos}) << "files started after the signal";
    for (const std::string& name : written) {
      QImage output;
      EXPECT_TRUE(output.load(QString::fromStdString((photos / name).string()))) << name;
      EXPECT_EQ(output.size(), QSize(3000, 2250)) << name;
      std::filesystem::remove(photos / name);
    }
    std::ifstream stored(settings / "photo-scaler" / "settings.json");
    EXPECT_FALSE(nlohmann::json::parse(stored, nullptr, false).is_discarded());
  }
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
