#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "l10n/app_strings.h"
#include "logic/models.h"

// How a file's outcome is put into words, for the results view and the command-line tool alike.
namespace photo_scaler {

// The colour role a text is drawn in; the view maps it to its theme.
enum class TextTone { muted, primary, error };

struct ToneText {
  std::string text;
  TextTone tone;
  friend bool operator==(const ToneText&, const ToneText&) = default;
};

// "−75%", "0%", "+23%"; empty when the old count is below 1.
std::string percentChange(std::int64_t oldBytes, std::int64_t newBytes);

// "999 B", "1.5 KB", "1.2 MB": decimal units, one decimal above bytes.
std::string formatBytes(std::int64_t bytes);

// The extension badge of a file without an outcome: photo.jpg gives "JPG", backup.tar.gz "GZ", a name
// without an extension (or a dot only in front) the empty text. Upper-cases ASCII letters only.
std::string _ext(const std::string& path);

// The short text of an outcome: "4000×3000 → 1920×1440 · 2.5 MB → 600.0 KB · −76%",
// "800×600 · already fits — kept", "4000×3000 → 1920×1440 · output exists — skipped", "800×600 →
// 400×300 · kept — the new file would be larger (12.0 KB → 15.3 KB)", or the table's words for a
// missing, unsupported or failed file.
// A failure's own message is not part of it: see failureMessage.
std::string outcomeText(const AppStrings& strings, const ResizeOutcome& outcome);

// The message of a failed outcome; nothing for the other kinds, missing and unsupported included.
std::optional<std::string_view> failureMessage(const ResizeOutcome& outcome);

// The second line of a file's row in the results: the badge while it has no outcome (muted), the
// sizes of a resized file (primary), the kept or skipped note (muted), or why it failed (error).
ToneText _subtitle(const AppStrings& strings, const std::string& path, const ResizeOutcome* outcome);

}  // namespace photo_scaler
