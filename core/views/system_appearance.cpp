#include "system_appearance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace mornel {
namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

// 1 is "prefer dark"; 0 (no preference) and 2 (prefer light) are light.
Brightness fromPortalValue(const QVariant& value) {
  QVariant inner = value;
  while (inner.canConvert<QDBusVariant>() && inner.userType() == qMetaTypeId<QDBusVariant>()) {
    inner = inner.value<QDBusVariant>().variant();
  }
  return inner.toUInt() == 1 ? Brightness::dark : Brightness::light;
}

// The palette the platform gave the process, before the program set its own.
Brightness startupPaletteBrightness() {
  static const Brightness brightness =
      QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? Brightness::dark : Brightness::light;
  return brightness;
}

}  // namespace

SystemAppearanceWatcher::SystemAppearanceWatcher(std::function<void(Brightness)> onChange,
                                                 PlatformBrightness platform, QDBusConnection bus, QObject* parent)
    : QObject(parent), onChange_(std::move(onChange)), platform_(std::move(platform)), bus_(std::move(bus)) {
  startupPaletteBrightness();
  if (watchPortal()) return;
  publishFallback();
  if (platform_) qApp->installEventFilter(this);
}

bool SystemAppearanceWatcher::watchPortal() {
  auto& bus = bus_;
  if (!bus.isConnected() || bus.interface() == nullptr ||
      !bus.interface()->isServiceRegistered(kPortalService).value()) {
    return false;
  }
  auto read = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("Read"));
  read << kAppearance << kColorScheme;
  // A portal that does not know the setting answers with an error; a hung one is not waited for long.
  const QDBusMessage reply = bus.call(read, QDBus::Block, 1000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  onChange_(fromPortalValue(reply.arguments().front()));
  bus.connect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"), this,
              SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
  return true;
}

void SystemAppearanceWatcher::portalSettingChanged(const QString& group, const QString& key,
                                                   const QDBusVariant& value) {
  if (group == kAppearance && key == kColorScheme) onChange_(fromPortalValue(value.variant()));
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
