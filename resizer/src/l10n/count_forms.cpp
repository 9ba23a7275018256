/*
 * Chooses the wording that fits a count and fills the number in: each chooser only selects a form,
 * and withCount does the replacing for all of them.
 */
#include "l10n/count_forms.h"

namespace photo_scaler::l10n {

std::string withCount(std::size_t n, std::string_view text) {
  constexpr std::string_view marker = "{n}";
  const std::string count = std::to_string(n);
  std::string result;
  std::size_t from = 0;
  for (std::size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker, from)) {
    result.append(text.substr(from, at - from)).append(count);
    from = at + marker.size();
  }
  // Copies the tail after the last marker; without a marker, from is still 0 and the whole text
  // passes through unchanged.
  result.append(text.substr(from));
  return result;
}

std::string oneOrOther(std::size_t n, std::string_view singular, std::string_view plural) {
  return withCount(n, n == 1 ? singular : plural);
}

std::string frenchOneOrOther(std::size_t n, std::string_view singular, std::string_view plural) {
  return withCount(n, n <= 1 ? singular : plural);
}

std::string oneFewMany(std::size_t n, std::string_view one, std::string_view few, std::string_view many) {
  const std::size_t lastDigit = n % 10;
  const std::size_t lastTwoDigits = n % 100;
  if (lastDigit == 1 && lastTwoDigits != 11) return withCount(n, one);
  // 112 ends in 2, but its last two digits are 12, so it falls through to many; 122 takes few.
  if (lastDigit >= 2 && lastDigit <= 4 && (lastTwoDigits < 12 || lastTwoDigits > 14))
    return withCount(n, few);
  return withCount(n, many);
}

}  // namespace photo_scaler::l10n
