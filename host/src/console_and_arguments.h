#pragma once

#include <string>
#include <vector>

namespace host {

// Where a GUI program's diagnostics go: the console of the program that started it; under a
// debugger without one, a console of its own (OpenRedirectedConsole); otherwise nowhere.
void AttachDiagnosticsConsole();

// Gives a program started under a debugger without a parent console a console of its own and
// points the standard output and error streams at it.
void OpenRedirectedConsole();

// The process's command-line arguments in UTF-8, without the program path.
std::vector<std::string> EntrypointArguments();

// The arguments of `commandLine` split as Windows does, in UTF-8, without the first (the program
// path); empty when it cannot be split.
std::vector<std::string> ArgumentsOfCommandLine(const wchar_t* commandLine);

// `text` in UTF-8; empty for null, for the empty text and for text that is not valid UTF-16
// (an unpaired surrogate).
std::string WideToUtf8(const wchar_t* text);

}  // namespace host
