#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace mornel {

// The interface languages by ISO 639-1 code. The order is that of the language menu and of the search
// when a text is parsed.
enum class MornelLocale { en, ru, id, cs, de, es, fr, it, nl, pl, pt, sv, tr, zh, ja, ko };

inline constexpr std::array<MornelLocale, 16> kMornelLocales = {
    MornelLocale::en, MornelLocale::ru, MornelLocale::id, MornelLocale::cs,
    MornelLocale::de, MornelLocale::es, MornelLocale::fr, MornelLocale::it,
    MornelLocale::nl, MornelLocale::pl, MornelLocale::pt, MornelLocale::sv,
    MornelLocale::tr, MornelLocale::zh, MornelLocale::ja, MornelLocale::ko};

// Whenever no source or table names a language.
inline constexpr MornelLocale kFallbackLocale = MornelLocale::en;

// The two-letter lower-case code, which is also the stored form ("pt").
std::string_view localeCode(MornelLocale locale);

// The language whose code is exactly this text.
std::optional<MornelLocale> localeFromCode(std::string_view code);

namespace locale_detail {

// The language a text names: a code alone or before "-" or "_" (de, en-US, sv_SE.UTF-8), or the words
// English or Russian likewise (English_United States.1252); any letter case, white space around ignored.
std::optional<MornelLocale> _parse(std::optional<std::string_view> text);

}  // namespace locale_detail

// The first of the texts that names a language, taken in the order environment, stored, installer, system
// (note: not the parameter order); the fall-back when none does.
MornelLocale resolveLocale(const std::optional<std::string>& environment,
                           const std::optional<std::string>& installer,
                           const std::optional<std::string>& stored,
                           const std::optional<std::string>& system);

}  // namespace mornel
