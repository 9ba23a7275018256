#include "host_run.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QLibrary>
#include <QWidget>
#include <cstdio>
#include <optional>

#ifndef _WIN32
#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

#include "module_entry.h"

namespace host {
namespace {

// The application icon in every size it is drawn at, so that none is scaled from another.
QIcon ApplicationIcon() {
  QIcon icon;
  for (const int size : kWindowIconSizes)
    icon.addFile(QStringLiteral(":/photo-scaler/resources/icons/photo-scaler-%1.png").arg(size),
                 QSize(size, size));
  return icon;
}

// Ends the event loop once the window is closed, whenever that is handled. Qt quits on the last
// window closed only from within its event loop: a close handled before, in a loop that runs while
// the window is being shown, would leave the process idle in it afterwards.
class QuitWhenClosed final : public QObject {
 public:
  explicit QuitWhenClosed(QWidget& window) { window.installEventFilter(this); }
  bool closed() const { return closed_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A hidden widget, not a minimised window, which hears a spontaneous Hide.
    if (event->type() == QEvent::Hide && static_cast<QWidget*>(watched)->isHidden()) {
      closed_ = true;
      QCoreApplication::quit();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool closed_ = false;
};

#ifndef _WIN32
// SIGTERM (systemd, a session ending), SIGHUP (the terminal closing) and SIGINT (Ctrl-C) close the
// windows as the user would, so the files in hand are finished and written and the settings saved;
// a second one ends the process at once. The handler only writes the signal into a pipe that the
// event loop reads.
class StopSignals {
 public:
  static constexpr std::array kSignals = {SIGTERM, SIGHUP, SIGINT};

  explicit StopSignals(std::function<void(int)> onStop) : onStop_(std::move(onStop)) {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    writeEnd_ = pipe_[1];
    notifier_.emplace(pipe_[0], QSocketNotifier::Read);
    QObject::connect(&*notifier_, &QSocketNotifier::activated, [this] {
      unsigned char signal = 0;
      if (::read(pipe_[0], &signal, 1) == 1 && stoppedBy_ == 0) {
        stoppedBy_ = signal;
        onStop_(signal);
      }
    });
    struct sigaction action {};
    action.sa_handler = &StopSignals::handle;
    sigemptyset(&action.sa_mask);
    // A second signal must find the default action, even one that arrives during the first's handler.
    action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
      ::sigaction(kSignals[i], nullptr, &previous_[i]);
      // A signal ignored when we started (SIGHUP under nohup) stays ignored.
      handled_[i] = previous_[i].sa_handler != SIG_IGN;
      if (handled_[i]) ::sigaction(kSignals[i], &action, nullptr);
    }
  }
  ~StopSignals() {
    if (writeEnd_ < 0) return;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
      if (handled_[i]) ::sigaction(kSignals[i], &previous_[i], nullptr);
    writeEnd_ = -1;
    notifier_.reset();
    ::close(pipe_[0]);
    ::close(pipe_[1]);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal that stopped the program, or 0.
  int stoppedBy() const { return stoppedBy_; }

 private:
  static void handle(int signal) {
    // Every stop signal now ends the process, not only the one that came.
    for (std::size_t i = 0; i < kSignals.size(); ++i)
      if (handled_[i]) std::signal(kSignals[i], SIG_DFL);
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto written = ::write(writeEnd_, &byte, 1);
  }

  static inline volatile std::sig_atomic_t writeEnd_ = -1;
  static inline std::array<volatile std::sig_atomic_t, kSignals.size()> handled_{};
  int pipe_[2] = {-1, -1};
  std::optional<QSocketNotifier> notifier_;
  std::array<struct sigaction, kSignals.size()> previous_{};
  std::function<void(int)> onStop_;
  int stoppedBy_ = 0;
};
#endif

}  // namespace

int RunHost(QApplication& application, const QString& programFolder, const std::vector<std::string>& arguments,
            const std::function<void(QWidget&)>& nativeWindowReady) {
  // Loaded for the whole process: the module's code must outlive every object it made.
  QLibrary module(QDir(programFolder).filePath(QStringLiteral("data/app")));
  if (!module.load()) {
    std::fprintf(stderr, "photo_scaler: %s\n", qPrintable(module.errorString()));
    return 1;
  }
  using ModuleStart = int (*)(QWidget*, int, const char* const*);
  const auto start = reinterpret_cast<ModuleStart>(module.resolve(kModuleEntryName));
  if (start == nullptr) {
    std::fprintf(stderr, "photo_scaler: %s\n", qPrintable(module.errorString()));
    return 1;
  }

#ifndef _WIN32
  // Made before the window so that it outlives the module's objects: a signal while they finish the
  // files in hand still ends the process at once.
  std::optional<StopSignals> stopSignals;
#endif
  QWidget window;
  const QuitWhenClosed closing(window);
  window.setWindowTitle(QStringLiteral("photo_scaler"));
  window.setWindowIcon(ApplicationIcon());
  window.setGeometry(kWindowX, kWindowY, kWindowWidth, kWindowHeight);
  if (nativeWindowReady) {
    window.winId();  // creates the native window, still hidden
    nativeWindowReady(window);
  }
  std::vector<const char*> argv;
  for (const auto& argument : arguments) argv.push_back(argument.c_str());
  switch (start(&window, static_cast<int>(argv.size()), argv.data())) {
    case kModuleShown:
      break;
    case kModuleHandedOver:
      return 0;
    default:
      return 1;
  }
#ifndef _WIN32
  stopSignals.emplace([&application](int) {
    QApplication::closeAllWindows();
    // Leaves any dialog's own loop too; what the module made is destroyed with the window, and with
    // it a run in progress finishes its files in hand.
    application.quit();
  });
  if (!closing.closed()) application.exec();
  return stopSignals->stoppedBy() == 0 ? 0 : 128 + stopSignals->stoppedBy();
#else
  if (!closing.closed()) application.exec();
  return 0;
#endif
}

}  // namespace host
