#pragma once

#include <QDBusConnection>

#include "system_appearance.h"

namespace mornel {

// The freedesktop portal's colour-scheme setting, read and followed on `bus`.
DesktopAppearance portalAppearance(QDBusConnection bus);

}  // namespace mornel
