#include "logic/field_value.h"

#include <array>
#include <charconv>
#include <limits>

namespace photo_scaler {
namespace {

// The white space a trim removes besides ASCII: what text fields receive from other programs and
// input methods (no-break spaces, the ideographic space, the byte-order mark).
constexpr std::array<std::string_view, 19> kUnicodeSpaces = {
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
    "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
};
constexpr std::string_view kByteOrderMark = "\uFEFF";

bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The length of the white space that `text` starts (front) or ends (back) with, 0 when none.
std::size_t spaceAt(std::string_view text, bool front) {
  if (text.empty()) return 0;
  if (isAsciiSpace(front ? text.front() : text.back())) return 1;
  const auto matches = [&](std::string_view space) {
    return front ? text.starts_with(space) : text.ends_with(space);
  };
  for (std::string_view space : kUnicodeSpaces)
    if (matches(space)) return space.size();
  return matches(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

std::string_view trimmed(std::string_view text) {
  while (const auto length = spaceAt(text, true)) text.remove_prefix(length);
  while (const auto length = spaceAt(text, false)) text.remove_suffix(length);
  return text;
}

}  // namespace

std::optional<std::int64_t> parseFieldValue(std::string_view utf8) {
  std::string_view text = trimmed(utf8);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // from_chars takes no sign of its own here, so "+-5" or "0x-5" stay refused.
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (magnitude > kLargest + (negative ? 1 : 0)) return std::nullopt;
  if (!negative) return static_cast<std::int64_t>(magnitude);
  return magnitude == kLargest + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
}

}  // namespace photo_scaler
