#pragma once

#include <QString>

namespace mornel {

// Shows `file` in the desktop's file manager, selected in its folder where the file manager can do
// that; otherwise opens the folder.
void showInFileManager(const QString& file);

// Opens the folder that holds `file`, as the desktop opens folders.
void openFolderOf(const QString& file);

}  // namespace mornel
