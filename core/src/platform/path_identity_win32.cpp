#include <windows.h>

#include <string>

#include "platform/path_identity.h"

namespace mornel {

std::string pathIdentity(std::string_view path) {
  if (path.empty()) return {};
  const int length = static_cast<int>(path.size());
  const int wideLength = MultiByteToWideChar(CP_UTF8, 0, path.data(), length, nullptr, 0);
  if (wideLength <= 0) return std::string(path);
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.data(), length, wide.data(), wideLength);
  // The invariant mapping, as the file system compares names, whatever the user's locale.
  std::wstring lowered(wide.size(), L'\0');
  const int loweredLength = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.data(), wideLength,
                                          lowered.data(), wideLength, nullptr, nullptr, 0);
  if (loweredLength <= 0) return std::string(path);
  const int narrowLength =
      WideCharToMultiByte(CP_UTF8, 0, lowered.data(), loweredLength, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(narrowLength), '\0');
  WideCharToMultiByte(CP_UTF8, 0, lowered.data(), loweredLength, narrow.data(), narrowLength, nullptr, nullptr);
  return narrow;
}

}  // namespace mornel
