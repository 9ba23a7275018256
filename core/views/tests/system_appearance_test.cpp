#include "system_appearance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEvent>
#include <QWindow>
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
                                  [&platform] { return platform; });
  EXPECT_EQ(heard, std::vector<Brightness>{Brightness::dark});

  platform = Brightness::light;
  QWindow window;
  QEvent themeChange(QEvent::ThemeChange);
  QCoreApplication::sendEvent(&window, &themeChange);
  EXPECT_EQ(heard, (std::vector<Brightness>{Brightness::dark, Brightness::light}));
}

}  // namespace
}  // namespace mornel
