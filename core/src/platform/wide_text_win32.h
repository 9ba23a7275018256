#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mornel {

// UTF-8 and UTF-16 conversions that refuse malformed input (an unpaired surrogate, a broken
// byte sequence) instead of putting replacement characters in.
std::optional<std::string> utf8FromWide(std::wstring_view text);
std::optional<std::wstring> wideFromUtf8(std::string_view text);

// `text` without the Unicode white space at either end.
std::wstring_view trimWhiteSpace(std::wstring_view text);

}  // namespace mornel
