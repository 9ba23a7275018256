#include <QApplication>
#include <string>
#include <vector>

#include "host_run.h"

#ifdef _WIN32
#include "console_and_arguments.h"
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  host::AttachDiagnosticsConsole();
#endif
  QApplication application(argc, argv);
  // Ties the windows to the installed desktop entry, for its name and icon in the task bar.
  QGuiApplication::setDesktopFileName(QStringLiteral("photo-scaler"));
#ifdef _WIN32
  // Qt's argv is in the ANSI code page on Windows; the command line itself is UTF-16.
  const std::vector<std::string> arguments = host::EntrypointArguments();
#else
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
  return host::RunHost(application, QCoreApplication::applicationDirPath(), arguments);
}
