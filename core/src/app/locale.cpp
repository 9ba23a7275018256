/*
 * Turns free text from several sources into one interface language and back into a code. Each
 * source text is trimmed, lowered in ASCII, cut at the first separator and looked up in a table
 * that runs parallel to kMornelLocales.
 */
#include "app/locale.h"

#include <algorithm>

#include "text/ascii.h"

namespace mornel {
namespace {

// Entry i is the code of kMornelLocales[i], and both lookups rely on it, so add or move a language
// at the same place in both. A forgotten last entry still compiles, as an empty code.
constexpr std::array<std::string_view, kMornelLocales.size()> kCodes = {
    "en", "ru", "id", "cs", "de", "es", "fr", "it", "nl", "pl", "pt", "sv", "tr", "zh", "ja", "ko"};

// Unicode white space in UTF-8. A complete encoding at either end of a text is always a whole character,
// also in damaged UTF-8, because no lead byte can be mistaken for a continuation byte.
constexpr std::array<std::string_view, 25> kWhiteSpace = {
    "\t",     "\n",     "\v",     "\f",     "\r",     " ",      "\u0085", "\u00A0", "\u1680",
    "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008",
    "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
constexpr std::string_view kByteOrderMark = "\uFEFF";

std::string_view trimWhiteSpace(std::string_view text) {
  const auto isSpace = [](std::string_view character) {
    return character == kByteOrderMark || std::ranges::find(kWhiteSpace, character) != kWhiteSpace.end();
  };
  // Removes one character per pass from either end, trying lengths of 1 to 3 bytes. For U+00A0,
  // "de", space, the first pass drops the space and the second the two bytes C2 A0.
  for (bool trimmed = true; trimmed && !text.empty();) {
    trimmed = false;
    for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
      if (isSpace(text.substr(0, length))) {
        text.remove_prefix(length);
        trimmed = true;
        break;
      }
      if (isSpace(text.substr(text.size() - length))) {
        text.remove_suffix(length);
        trimmed = true;
        break;
      }
    }
  }
  return text;
}

}  // namespace

std::string_view localeCode(MornelLocale locale) {
  const auto at = std::ranges::find(kMornelLocales, locale);
  // A value outside the enumeration gets the fall-back's code; the recursion ends there because
  // kFallbackLocale is in the table.
  return at == kMornelLocales.end() ? localeCode(kFallbackLocale) : kCodes[at - kMornelLocales.begin()];
}

std::optional<MornelLocale> localeFromCode(std::string_view code) {
  const auto at = std::ranges::find(kCodes, code);
  if (at == kCodes.end()) return std::nullopt;
  return kMornelLocales[at - kCodes.begin()];
}

namespace locale_detail {

std::optional<MornelLocale> _parse(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  const std::string lowered = asciiLower(trimWhiteSpace(*text));
  if (lowered.empty()) return std::nullopt;
  // Without a separator substr gets npos and keeps the whole text; "-de" leaves an empty language,
  // which matches no code.
  const std::string_view language = std::string_view(lowered).substr(0, lowered.find_first_of("-_"));
  if (language == "english") return MornelLocale::en;
  if (language == "russian") return MornelLocale::ru;
  return localeFromCode(language);
}

}  // namespace locale_detail

MornelLocale resolveLocale(const std::optional<std::string>& environment,
                           const std::optional<std::string>& installer,
                           const std::optional<std::string>& stored,
                           const std::optional<std::string>& system) {
  // A source that names no known language is passed over: environment "xx" with stored "de" gives
  // German.
  for (const auto* source : {&environment, &stored, &installer, &system}) {
    if (const auto locale = locale_detail::_parse(*source)) return *locale;
  }
  return kFallbackLocale;
}

}  // namespace mornel
