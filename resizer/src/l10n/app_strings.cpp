/*
 * Finds the table of a language and, within a table, the wording of a text that fits a count. Each
 * row carries its own rule, so the choice of form follows the row and not the active language.
 */
#include "l10n/app_strings.h"

#include <algorithm>
#include <utility>

#include "l10n/count_forms.h"

namespace photo_scaler {
namespace {

using mornel::MornelLocale;

// Searched by locale, so the order is free; a language without a row here falls back to English.
const std::array<std::pair<MornelLocale, const AppStrings*>, 16> kTables = {{
    {MornelLocale::en, &AppStringsEn},
    {MornelLocale::ru, &AppStringsRu},
    {MornelLocale::id, &AppStringsId},
    {MornelLocale::cs, &AppStringsCs},
    {MornelLocale::de, &AppStringsDe},
    {MornelLocale::es, &AppStringsEs},
    {MornelLocale::fr, &AppStringsFr},
    {MornelLocale::it, &AppStringsIt},
    {MornelLocale::nl, &AppStringsNl},
    {MornelLocale::pl, &AppStringsPl},
    {MornelLocale::pt, &AppStringsPt},
    {MornelLocale::sv, &AppStringsSv},
    {MornelLocale::tr, &AppStringsTr},
    {MornelLocale::zh, &AppStringsZh},
    {MornelLocale::ja, &AppStringsJa},
    {MornelLocale::ko, &AppStringsKo},
}};

}  // namespace

std::string AppStrings::counted(AppText key, std::size_t n) const {
  // The constructor stored each row at its key's index, so the written order of a table does not
  // matter here.
  const AppTextRow& row = rows_[static_cast<std::size_t>(key)];
  switch (row.rule) {
    case CountRule::same:
      break;
    case CountRule::oneOrOther:
      return l10n::oneOrOther(n, row.forms[0], row.forms[1]);
    case CountRule::frenchOneOrOther:
      return l10n::frenchOneOrOther(n, row.forms[0], row.forms[1]);
    case CountRule::oneFewMany:
      return l10n::oneFewMany(n, row.forms[0], row.forms[1], row.forms[2]);
  }
  // Reached for `same`, whose single form serves every count: imagesLine in Indonesian gives "5
  // gambar" for 5.
  return l10n::withCount(n, row.forms[0]);
}

const AppStrings& appStringsFor(MornelLocale locale) {
  const auto found = std::ranges::find(kTables, locale, &std::pair<MornelLocale, const AppStrings*>::first);
  return found == kTables.end() ? AppStringsEn : *found->second;
}

}  // namespace photo_scaler
