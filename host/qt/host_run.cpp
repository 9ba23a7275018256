#include "host_run.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLibrary>
#include <QWidget>
#include <cstdio>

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

  QWidget window;
  window.setWindowTitle(QStringLiteral("photo_scaler"));
  window.setWindowIcon(ApplicationIcon());
  window.setGeometry(kWindowX, kWindowY, kWindowWidth, kWindowHeight);
  if (nativeWindowReady) {
    window.winId();  // creates the native window, still hidden
    nativeWindowReady(window);
  }
  std::vector<const char*> argv;
  for (const auto& argument : arguments) argv.push_back(argument.c_str());
  if (start(&window, static_cast<int>(argv.size()), argv.data()) != 0) return 1;
  application.exec();
  return 0;
}

}  // namespace host
