/*
 * Reads environment variables and the user's locale through the wide Windows API, converting names
 * and values between UTF-8 and UTF-16.
 */
#include <windows.h>

#include <string>

#include "platform/system_locale.h"
#include "platform/wide_text_win32.h"

namespace mornel {

std::optional<std::string> processEnvironmentValue(std::string_view name) {
  const auto wideName = wideFromUtf8(name);
  if (!wideName) return std::nullopt;
  std::wstring value;
  // The variable may grow between the two calls; ask again until it fits.
  for (DWORD needed = GetEnvironmentVariableW(wideName->c_str(), nullptr, 0);;) {
    if (needed == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    value.assign(needed, L'\0');
    const DWORD written = GetEnvironmentVariableW(wideName->c_str(), value.data(), needed);
    // Success counts without the terminator, a short buffer with it: "abc" needs 4 and then writes
    // 3.
    if (written < needed) {
      value.resize(written);
      return utf8FromWide(value);
    }
    needed = written;
  }
}

std::optional<std::string> systemLocaleTag() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const int length = GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
  // The length includes the terminator, so 0 is a failure and 1 an empty name; de-DE gives 6.
  if (length <= 1) return std::nullopt;
  return utf8FromWide(std::wstring_view(name, static_cast<std::size_t>(length - 1)));
}

}  // namespace mornel
