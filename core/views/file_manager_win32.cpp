#include "file_manager.h"

#include <windows.h>
#include <shlobj.h>

#include <QDir>
#include <QFileInfo>
#include <string>

namespace mornel {

void showInFileManager(const QString& file) {
  const std::wstring path = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()).toStdWString();
  // The shell wants COM on the calling thread. Qt's GUI thread has it already: this pair only counts.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  PIDLIST_ABSOLUTE item = ILCreateFromPathW(path.c_str());
  const bool shown = item != nullptr && SUCCEEDED(SHOpenFolderAndSelectItems(item, 0, nullptr, 0));
  if (item != nullptr) ILFree(item);
  if (SUCCEEDED(com)) CoUninitialize();
  if (!shown) openFolderOf(file);
}

}  // namespace mornel
