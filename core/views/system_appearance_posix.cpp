/*
 * Asks the desktop portal over D-Bus for its colour scheme and follows later changes. The returned
 * function checks that the portal is present, reads the value with a blocking call, hands it to
 * the callback and then connects a listener to the change signal. Any failure before the first
 * value returns false with the callback uncalled, so the caller can turn to another source.
 */
#include "system_appearance_posix.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

namespace mornel {
namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

// 1 is "prefer dark"; 0 (no preference) and 2 (prefer light) are light.
Brightness fromPortalValue(const QVariant& value) {
  // The reply's argument is a variant that may hold another one, while the signal's slot passes a
  // value with one layer already removed; unwrapping in a loop serves both. A value that is no
  // number converts to 0 and so counts as light.
  QVariant inner = value;
  while (inner.canConvert<QDBusVariant>() && inner.userType() == qMetaTypeId<QDBusVariant>()) {
    inner = inner.value<QDBusVariant>().variant();
  }
  return inner.toUInt() == 1 ? Brightness::dark : Brightness::light;
}

// The receiver of the portal's signal, which Qt D-Bus delivers to a slot only.
class PortalListener final : public QObject {
  Q_OBJECT

 public:
  // The owner is the parent, so the listener and its signal connection end with the owner.
  PortalListener(std::function<void(Brightness)> onChange, QObject& owner)
      : QObject(&owner), onChange_(std::move(onChange)) {}

 public slots:
  void settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (group == kAppearance && key == kColorScheme) onChange_(fromPortalValue(value.variant()));
  }

 private:
  std::function<void(Brightness)> onChange_;
};

}  // namespace

DesktopAppearance portalAppearance(QDBusConnection bus) {
  return [bus](QObject& owner, std::function<void(Brightness)> onChange) mutable {
    if (!bus.isConnected() || bus.interface() == nullptr ||
        !bus.interface()->isServiceRegistered(kPortalService).value()) {
      return false;
    }
    auto read =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("Read"));
    read << kAppearance << kColorScheme;
    // A portal that does not know the setting answers with an error; a hung one is not waited for long.
    const QDBusMessage reply = bus.call(read, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    onChange(fromPortalValue(reply.arguments().front()));
    bus.connect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"),
                new PortalListener(std::move(onChange), owner),
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    return true;
  };
}

DesktopAppearance systemDesktopAppearance() { return portalAppearance(QDBusConnection::sessionBus()); }

}  // namespace mornel

#include "system_appearance_posix.moc"
