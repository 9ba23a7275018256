/*
 * Joins path text and converts paths to and from UTF-8, independent of the system's code page.
 */
#include "services/paths.h"

namespace mornel {

namespace {

bool endsInSeparator(std::string_view path) {
#ifdef _WIN32
  return path.ends_with('\\') || path.ends_with('/');
#else
  return path.ends_with('/');
#endif
}

}  // namespace

std::string joinPath(std::string_view left, std::string_view right) {
  std::string joined(left);
  // An empty left part adds no separator, which would turn a relative path into a rooted one.
  if (!left.empty() && !endsInSeparator(left)) joined += kPathSeparator;
  joined += right;
  return joined;
}

std::filesystem::path pathFromUtf8(std::string_view utf8) { return std::u8string(utf8.begin(), utf8.end()); }

std::string utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

}  // namespace mornel
