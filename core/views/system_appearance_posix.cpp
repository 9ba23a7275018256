#include "system_appearance_posix.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <chrono>
#include <future>
#include <thread>

namespace mornel {
namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
constexpr std::chrono::milliseconds kConnectWait{500};
constexpr int kReadWaitMs = 1000;

// 1 is "prefer dark"; 0 (no preference) and 2 (prefer light) are light.
Brightness fromPortalValue(const QVariant& value) {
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

DesktopAppearance portalAppearance(std::function<QDBusConnection()> connect) {
  return [connect = std::move(connect)](QObject& owner, std::function<void(Brightness)> onChange) {
    // Connecting waits for the bus (its hello alone may take 25 s when the bus is stalled), so it is
    // done on a thread of its own, which the start waits for only briefly; a bus that is not there by
    // then is taken for absent for this run. The thread holds nothing of ours.
    auto connected = std::make_shared<std::promise<QDBusConnection>>();
    auto connection = connected->get_future();
    std::thread([connect, connected] { connected->set_value(connect()); }).detach();
    if (connection.wait_for(kConnectWait) != std::future_status::ready) return false;
    QDBusConnection bus = connection.get();
    if (!bus.isConnected()) return false;
    auto read =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("Read"));
    read << kAppearance << kColorScheme;
    // Not started for us: without a portal running the bus answers at once with an error. A portal
    // that does not know the setting answers with an error too; a hung one is not waited for long.
    read.setAutoStartService(false);
    const QDBusMessage reply = bus.call(read, QDBus::Block, kReadWaitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    onChange(fromPortalValue(reply.arguments().front()));
    bus.connect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"),
                new PortalListener(std::move(onChange), owner),
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    return true;
  };
}

DesktopAppearance systemDesktopAppearance() {
  return portalAppearance([] { return QDBusConnection::sessionBus(); });
}

}  // namespace mornel

#include "system_appearance_posix.moc"
