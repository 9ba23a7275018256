#include <windows.h>

#include <string>

#include "platform/path_identity.h"
#include "platform/wide_text_win32.h"

namespace mornel {

std::string pathIdentity(std::string_view path) {
  const auto wide = wideFromUtf8(path);
  if (!wide || wide->empty()) return std::string(path);
  // The invariant mapping, as the file system compares names, whatever the user's locale.
  std::wstring lowered(wide->size(), L'\0');
  const int length = static_cast<int>(wide->size());
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide->data(), length, lowered.data(), length, nullptr,
                    nullptr, 0) != length)
    return std::string(path);
  return utf8FromWide(lowered).value_or(std::string(path));
}

}  // namespace mornel
