// Files and folders named on the command line, as a file manager's "Open with" names them: they
// reach the list as a drop does, and a second start for the same settings hands them over to the
// window already open.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLocalSocket>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "host_run.h"
#include "instance_channel.h"
#include "testing/testdata.h"

namespace host {
namespace {

namespace fs = std::filesystem;

void writeImage(const fs::path& path, int width, int height) {
  fs::create_directories(path.parent_path());
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(qRgb(200, 120, 40));
  ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
}

// The list as the settings folder keeps it.
std::vector<std::string> storedList(const fs::path& settings) {
  std::ifstream file(settings / "photo-scaler" / "settings.json");
  const auto stored = nlohmann::json::parse(file, nullptr, false);
  if (stored.is_discarded() || !stored.contains("resize.files")) return {};
  return nlohmann::json::parse(stored["resize.files"].get<std::string>()).get<std::vector<std::string>>();
}

QWidget* shownWindow() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible()) return top;
  return nullptr;
}

// The program with a settings folder of its own, on Qt's offscreen platform as the tests run.
class Program {
 public:
  Program(const fs::path& settings, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MORNEL_DATA_DIR"), QString::fromStdString(settings.string()));
    environment.insert(QStringLiteral("MORNEL_LOCALE"), QStringLiteral("en"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(PHOTO_SCALER_HOST_EXE), arguments);
  }
  ~Program() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(10000);
    }
  }
  QProcess& process() { return process_; }

 private:
  QProcess process_;
};

// What a start finds for a settings folder: the server of the window open for it.
QString serverName(const fs::path& settings) {
  return mornel::instanceServerName("photo-scaler", (settings / "photo-scaler").string());
}

bool answers(const QString& name) {
  QLocalSocket socket;
  socket.connectToServer(name);
  return socket.waitForConnected(1000);
}

// The test's own process opens the window; the real program is started a second time beside it.
class OpenWithTest : public ::testing::Test {
 protected:
  void SetUp() override { qputenv("MORNEL_DATA_DIR", QByteArray::fromStdString(settings_.path().string())); }
  void TearDown() override { qunsetenv("MORNEL_DATA_DIR"); }

  testing_support::TempDir settings_;
  testing_support::TempDir photos_;
};

TEST_F(OpenWithTest, PathsOnTheCommandLineAreAddedAsADropAddsThem) {
  writeImage(photos_ / "top.png", 40, 30);
  writeImage(photos_ / "album" / "b.png", 20, 10);
  writeImage(photos_ / "album" / "a.jpg", 20, 10);
  // Our own earlier output beside its original: a folder's walk passes it over.
  writeImage(photos_ / "album" / "a_10x5.jpg", 10, 5);
  std::ofstream(photos_ / "album" / "notes.txt") << "not a picture";
  const QString previous = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(photos_.path().string()));

  QTimer::singleShot(0, [] {
    if (QWidget* window = shownWindow()) window->close();
  });
  // A relative path, a folder, and an option, which is not a path.
  const int code = RunHost(*qApp, QStringLiteral(PHOTO_SCALER_HOST_DIR), {"top.png", (photos_ / "album").string(), "--verbose"});
  QDir::setCurrent(previous);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(storedList(settings_.path()),
            (std::vector<std::string>{(photos_ / "top.png").string(), (photos_ / "album" / "a.jpg").string(),
                                      (photos_ / "album" / "b.png").string()}));
}

TEST_F(OpenWithTest, ASecondStartHandsItsPathsToTheOpenWindowAndEnds) {
  writeImage(photos_ / "first.png", 40, 30);
  writeImage(photos_ / "later.png", 40, 30);
  std::vector<int> secondCodes;
  std::vector<bool> broughtToFront;
  std::vector<std::string> listedWhileOpen;
  QTimer::singleShot(0, [&] {
    QWidget* window = shownWindow();
    ASSERT_NE(window, nullptr);
    // Started from another folder, with a relative path: it goes over as an absolute one.
    for (const QStringList& arguments : {QStringList{QStringLiteral("later.png")}, QStringList{}}) {
      window->setWindowState(Qt::WindowMinimized);
      QProcess second;
      second.setWorkingDirectory(QString::fromStdString(photos_.path().string()));
      second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
      second.start(QStringLiteral(PHOTO_SCALER_HOST_EXE), arguments);
      // The window answers from its event loop, which this one runs while it waits.
      EXPECT_TRUE(QTest::qWaitFor([&second] { return second.state() == QProcess::NotRunning; }, 30000));
      secondCodes.push_back(second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1);
      broughtToFront.push_back(!(window->windowState() & Qt::WindowMinimized));
    }
    QTest::qWait(100);
    listedWhileOpen = storedList(settings_.path());
    window->close();
  });
  const int code = RunHost(*qApp, QStringLiteral(PHOTO_SCALER_HOST_DIR), {(photos_ / "first.png").string()});
  EXPECT_EQ(code, 0);
  // Both ended at once with 0, without a window of their own.
  EXPECT_EQ(secondCodes, (std::vector<int>{0, 0}));
  // With paths or without, the open window comes to the front.
  EXPECT_EQ(broughtToFront, (std::vector<bool>{true, true}));
  const std::vector<std::string> expected{(photos_ / "first.png").string(), (photos_ / "later.png").string()};
  EXPECT_EQ(listedWhileOpen, expected);
  EXPECT_EQ(storedList(settings_.path()), expected);
}

TEST_F(OpenWithTest, PathsHandedOverDuringARunWaitForTheNextOne) {
  constexpr int kPhotos = 8;
  std::vector<std::string> listed;
  for (int i = 0; i < kPhotos; ++i) {
    const fs::path photo = photos_ / ("p" + std::to_string(i) + ".png");
    writeImage(photo, 4000, 3000);
    listed.push_back(photo.string());
  }
  writeImage(photos_ / "later.png", 40, 30);
  bool handedWhileBusy = false;
  int secondCode = -1;
  QTimer::singleShot(0, [&] {
    QWidget* window = shownWindow();
    ASSERT_NE(window, nullptr);
    auto* resize = window->findChild<QPushButton*>(QStringLiteral("resizeButton"));
    ASSERT_NE(resize, nullptr);
    const QString idle = resize->text();
    resize->click();
    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(QStringLiteral(PHOTO_SCALER_HOST_EXE), {QString::fromStdString((photos_ / "later.png").string())});
    EXPECT_TRUE(QTest::qWaitFor([&second] { return second.state() == QProcess::NotRunning; }, 30000));
    secondCode = second.exitCode();
    // The run's button stops the run until the run ends.
    const QString stop = resize->text();
    handedWhileBusy = stop != idle;
    EXPECT_TRUE(QTest::qWaitFor([resize, stop] { return resize->text() != stop && resize->isEnabled(); }, 120000));
    window->close();
  });
  const int code = RunHost(*qApp, QStringLiteral(PHOTO_SCALER_HOST_DIR), listed);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(secondCode, 0);
  ASSERT_TRUE(handedWhileBusy) << "the run ended before the second start came; the test proves nothing";
  // The run took the files it started with; the one handed over waits in the list.
  int outputs = 0;
  for (const auto& entry : fs::directory_iterator(photos_.path())) {
    const std::string name = entry.path().filename().string();
    if (name.find('x') == std::string::npos) continue;
    EXPECT_EQ(name.rfind("later", 0), std::string::npos) << name;
    ++outputs;
  }
  EXPECT_EQ(outputs, kPhotos);
  listed.push_back((photos_ / "later.png").string());
  EXPECT_EQ(storedList(settings_.path()), listed);
}

// The real program twice over, killed in between: its socket is left behind and must not keep the
// next start from opening the window, nor two starts at once from both opening one.
TEST(OpenWithProgramTest, ASocketLeftByAKilledProgramDoesNotBlockTheNextStart) {
  testing_support::TempDir settings;
  testing_support::TempDir photos;
  writeImage(photos / "a.png", 40, 30);
  writeImage(photos / "b.png", 40, 30);
  writeImage(photos / "c.png", 40, 30);
  const QString name = serverName(settings.path());
  {
    Program killed(settings.path(), {});
    ASSERT_TRUE(QTest::qWaitFor([&name] { return answers(name); }, 30000));
    killed.process().kill();
    ASSERT_TRUE(killed.process().waitForFinished(10000));
  }
  ASSERT_FALSE(answers(name));
#ifndef _WIN32
  ASSERT_TRUE(QFileInfo::exists(QDir(QDir::tempPath()).filePath(name))) << "no stale socket to test with";
#endif

  // Two starts at once: one opens the window, the other hands its file over to it and ends.
  Program first(settings.path(), {QString::fromStdString((photos / "a.png").string())});
  Program second(settings.path(), {QString::fromStdString((photos / "b.png").string())});
  const auto ended = [&first, &second] {
    return (first.process().state() == QProcess::NotRunning) + (second.process().state() == QProcess::NotRunning);
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended() == 1; }, 30000));
  QTest::qWait(1000);
  ASSERT_EQ(ended(), 1) << "both starts ended";
  Program& open = first.process().state() == QProcess::NotRunning ? second : first;
  Program& handed = &open == &first ? second : first;
  EXPECT_EQ(handed.process().exitCode(), 0);

  // And the window open now takes a later start's file too.
  Program third(settings.path(), {QString::fromStdString((photos / "c.png").string())});
  ASSERT_TRUE(third.process().waitForFinished(30000));
  EXPECT_EQ(third.process().exitCode(), 0);
  open.process().terminate();
  ASSERT_TRUE(open.process().waitForFinished(30000));
  auto list = storedList(settings.path());
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, (std::vector<std::string>{(photos / "a.png").string(), (photos / "b.png").string(),
                                            (photos / "c.png").string()}));
}

}  // namespace
}  // namespace host
