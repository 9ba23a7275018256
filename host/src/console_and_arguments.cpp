/*
 * Gives a Windows GUI program a console to print to and its command line as UTF-8 strings. The
 * parent's console is tried first, and a new one is opened only under a debugger. Arguments pass
 * from the UTF-16 command line through Windows' own splitter, then one by one through WideToUtf8.
 */
#include "console_and_arguments.h"

#include <windows.h>
// After windows.h, which it needs.
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <iostream>
#include <memory>

namespace host {

void OpenRedirectedConsole() {
  if (!AllocConsole()) return;
  FILE* reopened = nullptr;
  if (freopen_s(&reopened, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
  if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
  std::ios::sync_with_stdio(true);
}

void AttachDiagnosticsConsole() {
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    FILE* reopened = nullptr;
    freopen_s(&reopened, "CONOUT$", "w", stdout);
    freopen_s(&reopened, "CONOUT$", "w", stderr);
    std::ios::sync_with_stdio(true);
    return;
  }
  if (IsDebuggerPresent()) OpenRedirectedConsole();
}

std::vector<std::string> EntrypointArguments() { return ArgumentsOfCommandLine(GetCommandLineW()); }

std::vector<std::string> ArgumentsOfCommandLine(const wchar_t* commandLine) {
  int count = 0;
  // Released with LocalFree also when building the list throws.
  const std::unique_ptr<wchar_t*, decltype(&LocalFree)> arguments(CommandLineToArgvW(commandLine, &count),
                                                                  LocalFree);
  if (arguments == nullptr) return {};
  std::vector<std::string> result;
  // An argument that cannot be converted stays in the list as an empty string, so those after it
  // keep their positions.
  for (int index = 1; index < count; ++index) result.push_back(WideToUtf8(arguments.get()[index]));
  return result;
}

std::string WideToUtf8(const wchar_t* text) {
  if (text == nullptr) return {};
  // The size asked for counts the terminating NUL.
  const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
  // 0 means the conversion failed, as on an unpaired surrogate; 1 means the NUL alone, so the text
  // was empty.
  if (size <= 1) return {};
  std::string result(static_cast<std::size_t>(size - 1), '\0');
  // Given the length without the NUL, the call writes no terminator and fills the string exactly:
  // "b c" measures 4 and takes 3 bytes.
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(std::wcslen(text)),
                          result.data(), size - 1, nullptr, nullptr) == 0)
    return {};
  return result;
}

}  // namespace host
