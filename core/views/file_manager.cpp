/*
 * Turns a file's path into the local URL of its folder and lets the desktop open it.
 */
#include "file_manager.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace mornel {

void openFolderOf(const QString& file) { QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).path())); }

}  // namespace mornel
