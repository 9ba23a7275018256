#pragma once

#include <QObject>
#include <functional>
#include <optional>

#include "ui/color_scheme.h"

namespace mornel {

// What the platform layer says of the desktop's dark setting; nothing when it cannot tell.
using PlatformBrightness = std::function<std::optional<Brightness>()>;

// A desktop service that announces its light or dark setting: it tells `onChange` the setting
// now and whenever it changes while `owner` lives, and returns true; false when it does not answer.
using DesktopAppearance = std::function<bool(QObject& owner, std::function<void(Brightness)> onChange)>;

// This system's service: the freedesktop portal on the session bus of a POSIX desktop; none on
// Windows, whose setting `PlatformBrightness` reads.
DesktopAppearance systemDesktopAppearance();

// Tells `onChange` the desktop's light or dark setting now and whenever it changes: `desktop`'s
// when it answers, else `platform` (re-read on a system theme change), else the platform palette
// the process started with.
class SystemAppearanceWatcher final : public QObject {
  Q_OBJECT

 public:
  SystemAppearanceWatcher(std::function<void(Brightness)> onChange, PlatformBrightness platform,
                          const DesktopAppearance& desktop, QObject* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void publishFallback();

  std::function<void(Brightness)> onChange_;
  PlatformBrightness platform_;
};

}  // namespace mornel
