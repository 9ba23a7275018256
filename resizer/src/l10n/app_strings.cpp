#include "l10n/app_strings.h"

#include "l10n/app_strings_languages.h"

namespace photo_scaler {

const AppStrings& appStringsFor(mornel::MornelLocale locale) {
  using mornel::MornelLocale;
  switch (locale) {
    case MornelLocale::en:
      return appStringsEn();
    case MornelLocale::ru:
      return appStringsRu();
    case MornelLocale::id:
      return appStringsId();
    case MornelLocale::cs:
      return appStringsCs();
    case MornelLocale::de:
      return appStringsDe();
    case MornelLocale::es:
      return appStringsEs();
    case MornelLocale::fr:
      return appStringsFr();
    case MornelLocale::it:
      return appStringsIt();
    case MornelLocale::nl:
      return appStringsNl();
    case MornelLocale::pl:
      return appStringsPl();
    case MornelLocale::pt:
      return appStringsPt();
    case MornelLocale::sv:
      return appStringsSv();
    case MornelLocale::tr:
      return appStringsTr();
    case MornelLocale::zh:
      return appStringsZh();
    case MornelLocale::ja:
      return appStringsJa();
    case MornelLocale::ko:
      return appStringsKo();
  }
  return appStringsEn();
}

}  // namespace photo_scaler
