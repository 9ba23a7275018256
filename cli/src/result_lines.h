#pragma once

#include <string>
#include <string_view>

#include "logic/models.h"

namespace photo_scaler::cli {

// How names are put in text lines.
enum class NameStyle {
  raw,      // byte for byte, for pipes and files
  escaped,  // as ls quotes them for a terminal: 'a'$'\n''b', so no name can send it commands
};

// `text` itself when it holds nothing but printable UTF-8; otherwise quoted with each control
// character and invalid byte written out, as ls writes a file name on a terminal.
std::string escapedName(std::string_view text);

// "path: 4000×3000 → 1920×1440 · 2.5 MB → 600.0 KB · −76%", as the results list says it in English,
// except that other failures show their message. A dry run's file to be written reads
// "path: 4000×3000 → 1920×1440 · would write OUTPUT". An output that could not take the original's
// dates adds " · the original's dates could not be kept: REASON".
std::string textLine(const ResizeOutcome& outcome, WriteMode writeMode = WriteMode::write,
                     NameStyle names = NameStyle::raw);

// One JSON object with the outcome's fields and "output", the written path (or with "skipped", the
// output found) or null; in a dry run "output" is the path that would be written (or found) and
// "newBytes" is null. A path that is not valid UTF-8
// shows its invalid bytes as U+FFFD and comes with "pathHex" (and "outputHex"), its bytes in hex.
// A file kept as larger adds "kept":"larger" (its "newBytes" are the output's that was not written),
// and an output that could not take the original's dates "datesNotKept" with the reason.
std::string jsonLine(const ResizeOutcome& outcome, WriteMode writeMode = WriteMode::write);

}  // namespace photo_scaler::cli
