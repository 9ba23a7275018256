#include <windows.h>

#include <string>

#include "platform/system_locale.h"

namespace mornel {
namespace {

std::wstring toUtf16(std::string_view text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string toUtf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr,
                      nullptr);
  return narrow;
}

}  // namespace

std::optional<std::string> processEnvironmentValue(std::string_view name) {
  const std::wstring wideName = toUtf16(name);
  std::wstring value;
  // The variable may grow between the two calls; ask again until it fits.
  for (DWORD needed = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);;) {
    if (needed == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    value.assign(needed, L'\0');
    const DWORD written = GetEnvironmentVariableW(wideName.c_str(), value.data(), needed);
    if (written < needed) {
      value.resize(written);
      return toUtf8(value);
    }
    needed = written;
  }
}

std::optional<std::string> systemLocaleTag() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const int length = GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
  if (length <= 1) return std::nullopt;
  return toUtf8(std::wstring_view(name, static_cast<std::size_t>(length - 1)));
}

}  // namespace mornel
