#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <stdexcept>

#include "platform/open_url.h"
#include "platform/system_library_win32.h"
#include "platform/wide_text_win32.h"

namespace mornel {

Completion openUrl(const std::string& url) {
  CompletionPromise promise;
  try {
    const SystemLibrary shell32(L"shell32.dll");
    const auto shellExecute = shell32.function<decltype(ShellExecuteW)>("ShellExecuteW");
    const std::wstring operation = L"open";
    const auto file = wideFromUtf8(url);
    if (!file) throw std::runtime_error("not a valid UTF-8 link: \"" + url + "\"");
    // The result is a status code dressed as an instance handle; 32 and below mean refusal.
    const auto result = reinterpret_cast<INT_PTR>(
        shellExecute(nullptr, operation.c_str(), file->c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result <= 32)
      throw std::runtime_error("ShellExecuteW failed for \"" + url + "\" (code " + std::to_string(result) +
                               ")");
    promise.setValue({});
  } catch (...) {
    promise.setError(std::current_exception());
  }
  return promise.future();
}

}  // namespace mornel
