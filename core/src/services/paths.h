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

// Paths travel as UTF-8 text; these convert to and from the file system's own form (wide on
// Windows) without the system's code page. Elsewhere any bytes pass unchanged, UTF-8 or not.
std::filesystem::path pathFromUtf8(std::string_view utf8);
std::string utf8FromPath(const std::filesystem::path& path);

}  // namespace mornel
