#pragma once

#include <string>

#include "logic/models.h"

namespace photo_scaler::cli {

// "path: 4000×3000 → 1920×1440 · 2.5 MB → 600.0 KB · −76%", as the results list says it in English,
// except that other failures show their message. A dry run's file to be written reads
// "path: 4000×3000 → 1920×1440 · would write OUTPUT".
std::string textLine(const ResizeOutcome& outcome, WriteMode writeMode = WriteMode::write);

// One JSON object with the outcome's fields and "output", the written path or null; in a dry run
// "output" is the path that would be written and "newBytes" is null.
std::string jsonLine(const ResizeOutcome& outcome, WriteMode writeMode = WriteMode::write);

}  // namespace photo_scaler::cli
