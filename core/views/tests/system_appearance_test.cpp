#include "system_appearance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>
#include <vector>

#ifndef _WIN32
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QTest>
#include <QThread>

#include "private_bus.h"
#include "system_appearance_posix.h"
#endif

namespace mornel {
namespace {

void sendThemeChange() {
  QWindow window;
  QEvent themeChange(QEvent::ThemeChange);
  QCoreApplication::sendEvent(&window, &themeChange);
}

// A desktop service the test speaks for: it answers when it has a setting, and keeps the
// listener it is given so that the test can announce a change.
struct FakeDesktop {
  std::optional<Brightness> setting;
  std::function<void(Brightness)> announce;

  DesktopAppearance appearance() {
    return [this](QObject&, std::function<void(Brightness)> onChange) {
      if (!setting) return false;
      onChange(*setting);
      announce = std::move(onChange);
      return true;
    };
  }
};

TEST(SystemAppearanceWatcherTest, ADesktopServiceThatAnswersDecidesAndIsFollowed) {
  FakeDesktop desktop{Brightness::dark, {}};
  std::vector<Brightness> heard;
  SystemAppearanceWatcher watcher([&heard](Brightness brightness) { heard.push_back(brightness); },
                                  [] { return std::optional<Brightness>(Brightness::light); },
                                  desktop.appearance());
  EXPECT_EQ(heard, std::vector<Brightness>{Brightness::dark});

  // The platform's setting is not asked, not even on a theme change.
  sendThemeChange();
  EXPECT_EQ(heard, std::vector<Brightness>{Brightness::dark});
  ASSERT_TRUE(desktop.announce);
  desktop.announce(Brightness::light);
  EXPECT_EQ(heard, (std::vector<Brightness>{Brightness::dark, Brightness::light}));
}

TEST(SystemAppearanceWatcherTest, WithoutAnAnswerThePlatformSettingDecidesAndIsReadAgainOnAThemeChange) {
  struct Case {
    const char* name;
    bool service;                           // a service that does not answer, or none at all
    std::optional<Brightness> platform[2];  // before and after the theme change
    std::vector<Brightness> heard;
  };
  // Without the platform's word, the palette the process started with: the offscreen platform's is light.
  const Case cases[] = {
      {"no service", false, {Brightness::dark, Brightness::light}, {Brightness::dark, Brightness::light}},
      {"silent service", true, {Brightness::dark, Brightness::light}, {Brightness::dark, Brightness::light}},
      {"silent platform", false, {std::nullopt, Brightness::dark}, {Brightness::light, Brightness::dark}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    FakeDesktop desktop;
    std::optional<Brightness> platform = test.platform[0];
    std::vector<Brightness> heard;
    SystemAppearanceWatcher watcher([&heard](Brightness brightness) { heard.push_back(brightness); },
                                    [&platform] { return platform; },
                                    test.service ? desktop.appearance() : DesktopAppearance());
    platform = test.platform[1];
    sendThemeChange();
    EXPECT_EQ(heard, test.heard);
  }
}

#ifndef _WIN32
// The portal's settings interface as xdg-desktop-portal offers it, on a bus of the test's own.
class FakePortal : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

 public:
  // Nothing for a portal older than the setting, which answers with an error.
  std::optional<uint> colorScheme;

 public slots:
  // The value comes wrapped in one more variant, as the portal sends it.
  QDBusVariant Read(const QString& group, const QString& key) {
    if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme") ||
        !colorScheme) {
      sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                     QStringLiteral("Requested setting not found"));
      return {};
    }
    return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(*colorScheme))));
  }

 signals:
  void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

// A portal on the bus at `address`, answering from a thread of its own as a separate process would.
class ServedPortal {
 public:
  ServedPortal(const QString& address, std::optional<uint> colorScheme) : portal_(new FakePortal) {
    portal_->colorScheme = colorScheme;
    auto service = QDBusConnection::connectToBus(address, QStringLiteral("portal"));
    EXPECT_TRUE(service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    // Registered before the move: the signal relay it makes moves along as the object's child.
    EXPECT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal_,
                                       QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    thread_.start();
    portal_->moveToThread(&thread_);
  }
  ~ServedPortal() {
    QDBusConnection(QStringLiteral("portal"))
        .unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    // Deleted on its thread before that ends: a deleteLater could still be pending when it does.
    QMetaObject::invokeMethod(portal_, [portal = portal_] { delete portal; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }
  FakePortal* object() const { return portal_; }

 private:
  QThread thread_;
  FakePortal* portal_;
};

// A private bus, and the program's portal watch on it.
class PortalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (bus_.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
  }
  void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("client")); }

  const QString& address() const { return bus_.address(); }
  DesktopAppearance clientPortal() {
    return portalAppearance(QDBusConnection::connectToBus(bus_.address(), QStringLiteral("client")));
  }

 private:
  PrivateBus bus_;
};

TEST_F(PortalTest, ThePortalsColorSchemeDecidesWhenItKnowsIt) {
  struct Case {
    const char* name;
    bool portal;
    std::optional<uint> colorScheme;
    Brightness platform;
    Brightness heard;
  };
  // Where the portal has a setting the platform says the other one, so what is heard shows who decided.
  const Case cases[] = {
      {"no portal on the bus", false, std::nullopt, Brightness::dark, Brightness::dark},
      {"a portal without the setting", true, std::nullopt, Brightness::dark, Brightness::dark},
      {"prefer dark", true, 1u, Brightness::light, Brightness::dark},
      {"no preference", true, 0u, Brightness::dark, Brightness::light},
      {"prefer light", true, 2u, Brightness::dark, Brightness::light},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::optional<ServedPortal> portal;
    if (test.portal) portal.emplace(address(), test.colorScheme);
    std::vector<Brightness> heard;
    SystemAppearanceWatcher watcher([&heard](Brightness brightness) { heard.push_back(brightness); },
                                    [&test] { return std::optional<Brightness>(test.platform); },
                                    clientPortal());
    EXPECT_EQ(heard, std::vector<Brightness>{test.heard});
  }
}

TEST_F(PortalTest, FollowsThePortalsColorSchemeWhileRunning) {
  ServedPortal portal(address(), 1u);  // prefer dark
  std::vector<Brightness> heard;
  SystemAppearanceWatcher watcher([&heard](Brightness brightness) { heard.push_back(brightness); },
                                  [] { return std::optional<Brightness>(Brightness::light); },
                                  clientPortal());
  EXPECT_EQ(heard, std::vector<Brightness>{Brightness::dark});

  // A change of another setting is not ours.
  FakePortal* served = portal.object();
  QMetaObject::invokeMethod(served, [served] {
    emit served->SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"),
                                QDBusVariant(QVariant::fromValue(1u)));
    emit served->SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                                QDBusVariant(QVariant::fromValue(2u)));
  });
  EXPECT_TRUE(QTest::qWaitFor([&heard] { return heard.size() == 2; }, 5000));
  EXPECT_EQ(heard, (std::vector<Brightness>{Brightness::dark, Brightness::light}));
}
#endif

}  // namespace
}  // namespace mornel

#include "system_appearance_test.moc"
