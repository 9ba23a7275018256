#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace mornel {

// The separator of the system we run on: a backslash on Windows, a slash elsewhere.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Joins two path parts as plain text with one separator, never doubling one that ends the left part.
std::string joinPath(std::string_view left, std::string_view right);

// Paths travel as UTF-8 text; this makes the file-system path without the system's code page.
std::filesystem::path pathFromUtf8(std::string_view utf8);

}  // namespace mornel
