#include "system_appearance.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace mornel {
namespace {

// The palette the platform gave the process, before the program set its own.
Brightness startupPaletteBrightness() {
  static const Brightness brightness =
      QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? Brightness::dark : Brightness::light;
  return brightness;
}

}  // namespace

SystemAppearanceWatcher::SystemAppearanceWatcher(std::function<void(Brightness)> onChange,
                                                 PlatformBrightness platform,
                                                 const DesktopAppearance& desktop, QObject* parent)
    : QObject(parent), onChange_(std::move(onChange)), platform_(std::move(platform)) {
  startupPaletteBrightness();
  if (desktop && desktop(*this, onChange_)) return;
  publishFallback();
  if (platform_) qApp->installEventFilter(this);
}

void SystemAppearanceWatcher::publishFallback() {
  if (platform_) {
    if (const auto brightness = platform_()) {
      onChange_(*brightness);
      return;
    }
  }
  onChange_(startupPaletteBrightness());
}

bool SystemAppearanceWatcher::eventFilter(QObject* watched, QEvent* event) {
  // Every window hears of a system theme change; one of them is enough to read the setting again.
  if (event->type() == QEvent::ThemeChange && watched->isWindowType()) publishFallback();
  return QObject::eventFilter(watched, event);
}

}  // namespace mornel
