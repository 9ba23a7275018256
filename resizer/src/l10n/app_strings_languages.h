#pragma once

#include "l10n/app_strings.h"

namespace photo_scaler {

// One constant table per language, each defined in its own file.
const AppStrings& appStringsEn();
const AppStrings& appStringsRu();
const AppStrings& appStringsId();
const AppStrings& appStringsCs();
const AppStrings& appStringsDe();
const AppStrings& appStringsEs();
const AppStrings& appStringsFr();
const AppStrings& appStringsIt();
const AppStrings& appStringsNl();
const AppStrings& appStringsPl();
const AppStrings& appStringsPt();
const AppStrings& appStringsSv();
const AppStrings& appStringsTr();
const AppStrings& appStringsZh();
const AppStrings& appStringsJa();
const AppStrings& appStringsKo();

}  // namespace photo_scaler
