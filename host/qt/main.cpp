#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host_run.h"

#ifndef _WIN32
#include "session_bus.h"
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef _WIN32
#include "console_and_arguments.h"
#include "win32_window.h"

namespace {

// Keeps the title bar's light or dark mode with the system's app mode, as the Win32 window does.
class TitleBarTheme final : public QObject {
 public:
  explicit TitleBarTheme(QWidget& window) : window_(window) {
    Apply();
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ThemeChange) Apply();
    return QObject::eventFilter(watched, event);
  }

 private:
  void Apply() { host::Win32Window::ApplySystemTheme(reinterpret_cast<HWND>(window_.winId())); }
  QWidget& window_;
};

}  // namespace
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  host::AttachDiagnosticsConsole();
#else
  // Before Qt first connects to the session bus: a stalled one is left out of this run, so that
  // every connection to it fails at once instead of holding the window back.
  using namespace std::chrono_literals;
  if (host::sessionBusStalls(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").toStdString(), 1s))
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
#endif
#ifdef __GLIBC__
  // One heap for every thread, as the command-line tool has: a batch's threads then reuse each
  // other's freed picture buffers. It must be set before QApplication starts Qt's own threads, whose
  // heaps the batch's threads would otherwise share and grow (twice the tool's peak memory, and
  // slower for the pages faulted in anew).
  mallopt(M_ARENA_MAX, 1);
#endif
  QApplication application(argc, argv);
  // Ties the windows to the installed desktop entry, for its name and icon in the task bar.
  QGuiApplication::setDesktopFileName(QStringLiteral("photo-scaler"));
#ifdef _WIN32
  // Qt's argv is in the ANSI code page on Windows; the command line itself is UTF-16.
  const std::vector<std::string> arguments = host::EntrypointArguments();
  std::unique_ptr<TitleBarTheme> titleBar;
  const auto nativeWindowReady = [&titleBar](QWidget& window) { titleBar = std::make_unique<TitleBarTheme>(window); };
#else
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const std::function<void(QWidget&)> nativeWindowReady;
#endif
  return host::RunHost(application, QCoreApplication::applicationDirPath(), arguments, nativeWindowReady);
}
