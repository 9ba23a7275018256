#pragma once

#include <string>

#include "l10n/app_strings.h"
#include "logic/models.h"

namespace photo_scaler {

// The control panel's explanation of where outputs go and what they are named: infoText as it
// stands while outputs go next to their originals in their own formats; with an output folder it
// names the folder, and with a format the example name takes that format's extension.
std::string infoText(const AppStrings& strings, const ResizeOptions& options);

}  // namespace photo_scaler
