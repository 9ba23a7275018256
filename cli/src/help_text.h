#pragma once

#include <string>

#include "logic/option_table.h"

namespace photo_scaler::cli {

// "jpeg, png, webp, bmp, heic or avif"
std::string formatNames();

// A resize option's paragraph: its row's help, a number's limits after it, the formats' names
// filled in.
std::string resizeOptionHelp(const ResizeOptionRow& option);

}  // namespace photo_scaler::cli
