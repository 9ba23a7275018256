// The desktop program's window under load, started as the program starts it (offscreen), for
// scripts/bench.sh:
//   window_bench startup FILES          start-up to the first painted frame with FILES stored paths
//   window_bench drop FOLDER            a folder dropped on the window: the longest stall of the UI
//                                       thread until the list has grown, and how long that took
//   window_bench run WIDTH QUALITY OUT FILE...  a run by width from the window's resize button,
//                                       outputs into OUT as photo_scaler_cli --output-dir does
// Each prints one line of figures; a settings folder of its own is made and removed.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "app/bootstrap.h"
#include "di/app_spec.h"
#include "di/resizer_provider.h"
#include "mornel_app.h"
#include "photo_scaler_home.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A settings folder for this run only, named in MORNEL_DATA_DIR before the program starts.
class ScratchSettings {
 public:
  ScratchSettings() : folder_(fs::temp_directory_path() / ("window_bench_" + std::to_string(std::random_device{}()))) {
    fs::create_directories(folder_ / photo_scaler::photoScalerSpec().id);
    qputenv("MORNEL_DATA_DIR", QByteArray::fromStdString(folder_.string()));
  }
  ~ScratchSettings() { fs::remove_all(folder_); }
  void storeFiles(std::size_t count) {
    nlohmann::json files = nlohmann::json::array();
    for (std::size_t i = 0; i < count; ++i)
      files.push_back("/home/someone/Pictures/2024/Summer holiday by the sea/IMG_" + std::to_string(100000 + i) +
                      ".JPG");
    const nlohmann::json settings = {{"resize.files", files.dump()}};
    const std::string text = settings.dump(2);
    FILE* out = std::fopen((folder_ / photo_scaler::photoScalerSpec().id / "settings.json").string().c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
  }

 private:
  fs::path folder_;
};

// Notes the first paint of the home screen.
class FirstPaint final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted) {
      painted = true;
      // After this paint has been done: the next turn of the loop.
      QTimer::singleShot(0, qApp, [] { QApplication::exit(0); });
    }
    return QObject::eventFilter(watched, event);
  }
  bool painted = false;
};

// The largest gap between the turns of a 1 ms timer: how long the UI thread was kept from its loop.
class StallProbe final : public QObject {
 public:
  StallProbe() {
    timer_.setInterval(1);
    connect(&timer_, &QTimer::timeout, this, [this] {
      largest_ = std::max(largest_, msSince(last_));
      last_ = Clock::now();
    });
  }
  void start() {
    last_ = Clock::now();
    largest_ = 0;
    timer_.start();
  }
  double largest() const { return std::max(largest_, msSince(last_)); }

 private:
  QTimer timer_;
  Clock::time_point last_;
  double largest_ = 0;
};

QWidget* home(mornel::ProviderContainer& root, QWidget* parent) {
  return new photo_scaler::PhotoScalerHome(root, parent);
}

int usage() {
  std::fprintf(stderr,
               "usage: window_bench startup FILES | drop FOLDER | run WIDTH QUALITY OUT FILE...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const auto started = Clock::now();
  if (argc < 3) return usage();
  const std::string mode = argv[1];
  ScratchSettings settings;
  if (mode == "startup") settings.storeFiles(static_cast<std::size_t>(std::strtoull(argv[2], nullptr, 10)));
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef __GLIBC__
  mallopt(M_ARENA_MAX, 1);  // before Qt's threads, as the program's own start does
#endif

  QApplication application(argc, argv);
  QWidget window;
  mornel::MornelStartOptions options;
  std::string out;
  if (mode == "run") {
    if (argc < 6) return usage();
    out = argv[4];
    // The engine as the window runs it, writing where the command-line tool's --output-dir does.
    options.overrides.push_back(photo_scaler::resizeRunnerProvider.overrideWithValue(photo_scaler::ResizeRunner(
        [out](std::vector<std::string> files, photo_scaler::ResizeOptions resize, photo_scaler::RunControl control) {
          resize.outputFolder.path = out;
          return photo_scaler::ResizeOps::resize(std::move(files), std::move(resize), std::move(control));
        })));
  }
  FirstPaint firstPaint;
  mornel::MornelApp* app = nullptr;
  try {
    app = mornel::startMornelApp(window, photo_scaler::photoScalerSpec(), home, std::move(options));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "window_bench: %s\n", error.what());
    return 1;
  }
  auto* screen = static_cast<photo_scaler::PhotoScalerHome*>(app->home());
  auto& controller = app->root().notifier(photo_scaler::resizerProvider);

  if (mode == "startup") {
    screen->installEventFilter(&firstPaint);
    if (!firstPaint.painted) QApplication::exec();
    std::printf("startup\t%s\t%.1f\n", argv[2], msSince(started));
    return 0;
  }

  if (mode == "drop") {
    StallProbe probe;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromLocal8Bit(argv[2]))});
    // The first frames painted and the window settled before the drop.
    QTimer::singleShot(300, qApp, [] { QApplication::exit(0); });
    QApplication::exec();
    probe.start();
    const auto dropped = Clock::now();
    const QPointF at(screen->rect().center());
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(screen, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(screen, &drop);
    double grown = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (app->root().read(photo_scaler::resizerProvider).files.empty()) return;
      grown = msSince(dropped);
      QApplication::exit(0);
    });
    poll.start(1);
    QApplication::exec();
    std::printf("drop\t%zu\t%.1f\t%.1f\n", app->root().read(photo_scaler::resizerProvider).files.size(),
                probe.largest(), grown);
    return 0;
  }

  if (mode == "run") {
    controller.setMode(photo_scaler::ResizeMode::width);
    controller.setWidth(std::strtoll(argv[2], nullptr, 10));
    controller.setJpgQuality(std::strtoll(argv[3], nullptr, 10));
    controller.addFiles(std::vector<std::string>(argv + 5, argv + argc));
    window.findChild<QPushButton*>(QStringLiteral("resizeButton"))->click();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (app->root().read(photo_scaler::resizerProvider).phase == photo_scaler::ResizerPhase::idle)
        QApplication::exit(0);
    });
    poll.start(5);
    QApplication::exec();
    return 0;
  }
  return usage();
}
