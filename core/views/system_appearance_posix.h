#pragma once

#include <QDBusConnection>

#include "system_appearance.h"

namespace mornel {

// The freedesktop portal's colour-scheme setting, read and followed on the bus `connect` returns;
// `connect` runs on a thread of its own and may block.
DesktopAppearance portalAppearance(std::function<QDBusConnection()> connect);

}  // namespace mornel
