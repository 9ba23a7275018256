#include "system_appearance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEvent>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QWindow>
#include <atomic>
#include <vector>

namespace mornel {
namespace {

bool portalRunning() {
  auto bus = QDBusConnection::sessionBus();
  return bus.isConnected() && bus.interface() != nullptr &&
         bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")).value();
}

TEST(SystemAppearanceWatcherTest, WithoutAPortalThePlatformSettingDecidesAndIsReadAgainOnAThemeChange) {
  if (portalRunning()) GTEST_SKIP() << "a desktop portal answers on this machine; it would decide";
  std::optional<Brightness> platform = Brightness::dark;
  std::vector<Brightness> heard;
  SystemAppearanceWatcher watcher([&heard](Brightness brightness) { heard.push_back(brightness); },
                                  [&platform] { return platform; }, QDBusConnection::sessionBus());
  EXPECT_EQ(heard, std::vector<Brightness>{Brightness::dark});

  platform = Brightness::light;
  QWindow window;
  QEvent themeChange(QEvent::ThemeChange);
  QCoreApplication::sendEvent(&window, &themeChange);
  EXPECT_EQ(heard, (std::vector<Brightness>{Brightness::dark, Brightness::light}));
}

// The portal's settings interface as xdg-desktop-portal offers it, on a bus of the test's own.
class FakePortal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

 public:
  std::atomic<uint> colorScheme{0};

 public slots:
  // The value comes wrapped in one more variant, as the portal sends it.
  QDBusVariant Read(const QString& group, const QString& key) {
    if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme")) return {};
    return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(colorScheme.load()))));
  }

 signals:
  void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

// A private message bus for one test; empty address when dbus-daemon is not installed.
class PrivateBus {
 public:
  PrivateBus() {
    daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address")});
    if (daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000)) {
      address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
  }
  ~PrivateBus() {
    daemon_.kill();
    daemon_.waitForFinished(5000);
  }
  const QString& address() const { return address_; }

 private:
  QProcess daemon_;
  QString address_;
};

TEST(SystemAppearanceWatcherTest, FollowsThePortalsColorSchemeFromTheStartAndWhileRunning) {
  PrivateBus bus;
  if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
  // The portal answers from a thread of its own, as a separate process would.
  QThread portalThread;
  portalThread.start();
  auto* portal = new FakePortal;
  portal->colorScheme = 1;  // prefer dark
  auto service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("portal"));
  ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
  // Registered before the move: the signal relay it makes moves along as the object's child.
  ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal,
                                     QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
  portal->moveToThread(&portalThread);
  {
    std::vector<Brightness> heard;
    SystemAppearanceWatcher watcher([&heard](Brightness brightness) { heard.push_back(brightness); },
                                    [] { return std::optional<Brightness>(Brightness::light); },
                                    QDBusConnection::connectToBus(bus.address(), QStringLiteral("client")));
    EXPECT_EQ(heard, std::vector<Brightness>{Brightness::dark});

    // 2 is "prefer light"; a change of another setting is not ours.
    QMetaObject::invokeMethod(portal, [portal] {
      emit portal->SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"),
                                  QDBusVariant(QVariant::fromValue(1u)));
      emit portal->SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                                  QDBusVariant(QVariant::fromValue(2u)));
    });
    EXPECT_TRUE(QTest::qWaitFor([&heard] { return heard.size() == 2; }, 5000));
    EXPECT_EQ(heard, (std::vector<Brightness>{Brightness::dark, Brightness::light}));
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("client"));
  service.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
  QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
  QMetaObject::invokeMethod(portal, &QObject::deleteLater);
  portalThread.quit();
  portalThread.wait();
}

}  // namespace
}  // namespace mornel

#include "system_appearance_test.moc"
