#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <functional>
#include <optional>

#include "ui/color_scheme.h"

namespace mornel {

// What the platform layer says of the desktop's dark setting; nothing when it cannot tell.
using PlatformBrightness = std::function<std::optional<Brightness>()>;

// Tells `onChange` the desktop's light or dark setting now and whenever it changes: the
// freedesktop portal's appearance setting when a portal answers on `bus` (the session bus),
// else `platform` (re-read on a system theme change), else the platform palette the process
// started with.
class SystemAppearanceWatcher final : public QObject {
  Q_OBJECT

 public:
  SystemAppearanceWatcher(std::function<void(Brightness)> onChange, PlatformBrightness platform,
                          QDBusConnection bus, QObject* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

 private:
  bool watchPortal();
  void publishFallback();

  std::function<void(Brightness)> onChange_;
  PlatformBrightness platform_;
  QDBusConnection bus_;
};

}  // namespace mornel
