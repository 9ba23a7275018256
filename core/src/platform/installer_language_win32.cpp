#include "platform/installer_language_win32.h"

#include <algorithm>
#include <vector>

#include "platform/installer_language.h"
#include "platform/system_library_win32.h"
#include "platform/wide_text_win32.h"

namespace mornel {
namespace detail {
namespace {

// 63 UTF-16 units and the terminating NUL; a longer record is not a language name.
constexpr DWORD kValueBytes = 128;

}  // namespace

std::optional<std::string> _readRegistryValue(HKEY root, const std::string& appId) {
  // The record is optional: a missing library, key or value, a wrong type or a broken text all
  // mean "no installer language", so every failure ends here as nothing.
  try {
    const SystemLibrary advapi32(L"advapi32.dll");
    const auto regGetValue = advapi32.function<decltype(RegGetValueW)>("RegGetValueW");
    const auto wideAppId = wideFromUtf8(appId);
    if (!wideAppId) return std::nullopt;
    const std::wstring subKey = L"Software\\Mornel\\" + *wideAppId;
    const std::wstring valueName = L"InstallerLanguage";
    std::vector<wchar_t> buffer(kValueBytes / sizeof(wchar_t), L'\0');
    DWORD byteCount = kValueBytes;
    // RRF_RT_REG_SZ refuses every other type; a value that does not fit gives ERROR_MORE_DATA.
    if (regGetValue(root, subKey.c_str(), valueName.c_str(), RRF_RT_REG_SZ, nullptr, buffer.data(),
                    &byteCount) != ERROR_SUCCESS)
      return std::nullopt;
    if (byteCount < sizeof(wchar_t)) return std::nullopt;
    std::wstring_view text(buffer.data(), std::min<DWORD>(byteCount, kValueBytes) / sizeof(wchar_t));
    text = text.substr(0, text.find(L'\0'));
    return utf8FromWide(trimWhiteSpace(text));
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace detail

std::optional<std::string> readInstallerLanguage(const std::string& appId) {
  // A record under the current user, even an empty one, hides the machine's.
  if (auto user = detail::_readRegistryValue(HKEY_CURRENT_USER, appId)) return user;
  return detail::_readRegistryValue(HKEY_LOCAL_MACHINE, appId);
}

}  // namespace mornel
