/*
 * Turns the text of number options into values, or into nothing when the text is no number. Lists
 * are cut at commas and each piece goes through the single-number parser; byte sizes outside their
 * range are refused, not limited.
 */
#include "value_parsers.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace photo_scaler::cli {

std::optional<std::int64_t> limitedNumber(std::string_view text, OptionLimit limit) {
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::int64_t value = 0;
  // Only digits are left here, so the one possible error is a number too big for int64. It becomes
  // the largest value, whose negative also fits, and the clamp does the rest.
  if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc())
    value = std::numeric_limits<std::int64_t>::max();
  if (negative) value = -value;
  return std::clamp(value, limit.lowest, limit.highest);
}

std::optional<std::vector<std::int64_t>> limitedNumbers(std::string_view text, OptionLimit limit) {
  std::vector<std::int64_t> numbers;
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(text.find(',', start), text.size());
    const std::optional<std::int64_t> number = limitedNumber(text.substr(start, end - start), limit);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
    // Tested after the push, so a trailing comma goes round once more: "50," gives 50, then an
    // empty piece, and is refused.
    if (end == text.size()) return numbers;
    start = end + 1;
  }
}

std::optional<std::int64_t> byteCount(std::string_view text) {
  std::int64_t unit = 1;
  if (text.ends_with('K') || text.ends_with('k')) unit = 1000;
  if (text.ends_with('M') || text.ends_with('m')) unit = 1'000'000;
  if (unit > 1) text.remove_suffix(1);
  std::int64_t count = 0;
  // Dividing the maximum by the unit avoids an overflowing product: with M, count may be at most
  // 9223372036854.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      std::from_chars(text.data(), text.data() + text.size(), count).ec != std::errc() || count < 1 ||
      count > std::numeric_limits<std::int64_t>::max() / unit)
    return std::nullopt;
  return count * unit;
}

}  // namespace photo_scaler::cli
