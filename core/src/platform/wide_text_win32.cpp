/*
 * Converts text between UTF-8 and UTF-16 and trims white space from UTF-16 views. Each conversion
 * calls the system twice, first to measure and then to fill a string of exactly that size, and
 * gives nothing when either call fails.
 */
#include "platform/wide_text_win32.h"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace mornel {
namespace {

bool isWhiteSpace(wchar_t unit) {
  static constexpr std::wstring_view kWhiteSpace =
      L"\t\n\v\f\r \u0085\u00A0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200A"
      L"\u2028\u2029\u202F\u205F\u3000\uFEFF";
  return kWhiteSpace.find(unit) != std::wstring_view::npos;
}

}  // namespace

std::optional<std::string> utf8FromWide(std::wstring_view text) {
  // The system call treats a length of zero as an error, so empty text is answered here.
  if (text.empty()) return std::string();
  if (text.size() > INT_MAX) return std::nullopt;
  const int length = static_cast<int>(text.size());
  const int bytes =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::nullopt;
  std::string result(static_cast<std::size_t>(bytes), '\0');
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, result.data(), bytes, nullptr,
                          nullptr) != bytes)
    return std::nullopt;
  return result;
}

std::optional<std::wstring> wideFromUtf8(std::string_view text) {
  if (text.empty()) return std::wstring();
  // The system call takes an int; a larger size would not survive the cast below.
  if (text.size() > INT_MAX) return std::nullopt;
  const int length = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (units <= 0) return std::nullopt;
  std::wstring result(static_cast<std::size_t>(units), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, result.data(), units) != units)
    return std::nullopt;
  return result;
}

std::wstring_view trimWhiteSpace(std::wstring_view text) {
  const auto first = std::find_if_not(text.begin(), text.end(), isWhiteSpace);
  // The backward search stops at `first`, so text of white space alone gives an empty view. For "
  // a " `first` is 1 and `last` is 2.
  const auto last = std::find_if_not(text.rbegin(), std::make_reverse_iterator(first), isWhiteSpace).base();
  return std::wstring_view(first, last);
}

}  // namespace mornel
