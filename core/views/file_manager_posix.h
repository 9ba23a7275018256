#pragma once

#include <QDBusConnection>

#include "file_manager.h"

namespace mornel {

// Asks the freedesktop file-manager service on `bus` (Files, Dolphin, Nemo, Caja, Thunar offer it)
// to show `file`; opens its folder when the bus is not there or no file manager answers.
void showInFileManager(const QString& file, QDBusConnection bus);

}  // namespace mornel
