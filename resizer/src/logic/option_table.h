#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <variant>

#include "l10n/app_strings.h"
#include "logic/models.h"
#include "logic/option_limits.h"

namespace photo_scaler {

// Visits a row's value kind with one lambda for each alternative.
template <typename... Kinds>
struct Overloaded : Kinds... {
  using Kinds::operator()...;
};
template <typename... Kinds>
Overloaded(Kinds...) -> Overloaded<Kinds...>;


// What an option's value is, which says how it is stored, parsed and set.
struct SwitchValue {  // stored as 1 for on, 0 for off, anything else off; the flag alone turns it on
  bool ResizeOptions::*field;
};
struct NumberValue {  // stored as an integer and taken as it is; setters limit it, anything else is the fallback
  std::int64_t ResizeOptions::*field;
  OptionLimit limit;
  std::string_view helpAfterLimits;
};
struct ModeValue {};       // a name of kResizeModes; anything else is width
struct FormatValue {};     // a name of kOutputFormats, "" to follow each input; anything else follows the input
struct FolderValue {};     // a path, "" for beside each original
struct ByteLimitValue {};  // bytes; 0, anything below it or anything else is no limit
struct ColourValue {};     // "#rrggbb"; anything else is white
using OptionValue =
    std::variant<SwitchValue, NumberValue, ModeValue, FormatValue, FolderValue, ByteLimitValue, ColourValue>;

enum class DesktopControl {
  none,       // not offered: the desktop program keeps the default
  ownWidget,  // the control panel lays out a control of its own for it
  checkBox,   // one of the output options' check boxes, labelled with the row's text
};

// One resize option as every place names it. Settings keys are never renamed or dropped: files of
// earlier versions read by their names.
struct ResizeOptionRow {
  OptionValue value;
  std::string_view key;        // in settings.json; empty when the option is not stored
  std::string_view flag;       // on the command line
  std::string_view valueName;  // in --help, "" for a switch
  // In --help and the manual page. A number's is followed by its limits; the format's names
  // {names}, {extensions} and {byExtension} are filled from the table of formats.
  std::string_view help;
  DesktopControl control = DesktopControl::none;
  std::optional<AppText> text = std::nullopt;  // the desktop's label of a check box
};

constexpr ResizeOptionRow numberRow(std::int64_t ResizeOptions::*field, const NumberOptionSpec& spec,
                              DesktopControl control) {
  return {NumberValue{field, spec.limit, spec.note}, spec.key, spec.flag, "N", spec.what, control};
}

// In the order --help lists them.
inline constexpr std::array<ResizeOptionRow, 15> kResizeOptionRows = {{
    {ModeValue{}, "resize.mode", "--mode", "MODE",
     "width (default): to --width, keeping the aspect; height: to --height, keeping the aspect; fit: shrink "
     "into --width by --height, never enlarging; percent: both sides by --percent. Without --mode the sizes "
     "given choose it: --height alone height, --percent alone percent, --width with --height fit",
     DesktopControl::ownWidget},
    numberRow(&ResizeOptions::width, kWidthOption, DesktopControl::ownWidget),
    numberRow(&ResizeOptions::height, kHeightOption, DesktopControl::ownWidget),
    numberRow(&ResizeOptions::percent, kPercentOption, DesktopControl::ownWidget),
    numberRow(&ResizeOptions::jpgQuality, kQualityOption, DesktopControl::ownWidget),
    {ByteLimitValue{}, "resize.maxBytes", "--max-size", "BYTES",
     "the most bytes an output may have: 500K, 2M or a number of bytes (K = 1000, M = 1000000). JPEG, WebP "
     "(then lossy), HEIC and AVIF take the highest quality from --quality down to 40 that fits; where even 40 "
     "does not fit, or the output is PNG or BMP, the picture shrinks by about a tenth a side at a time, and "
     "its name gives the size it ends at. A file that does not fit even at 16 pixels on its long side fails, "
     "and nothing is written for it. The line of a lossy output gives the quality it took.",
     DesktopControl::ownWidget},
    numberRow(&ResizeOptions::maxPixels, kMaxPixelsOption, DesktopControl::none),
    {FormatValue{}, "resize.format", "--format", "FORMAT",
     "{names}: write every output in this format under its usual extension ({extensions}), whatever the "
     "input; WebP and PNG keep an animation, JPEG, BMP, HEIC and AVIF take its first frame. Without it the "
     "format follows the input's name: {byExtension}.",
     DesktopControl::ownWidget},
    {FolderValue{}, "resize.outputDir", "--output-dir", "DIR",
     "write the outputs into DIR, made when missing, rather than beside each input; the sub-folders of a "
     "walked FOLDER are mirrored below it, and DIR itself is not walked. Names are chosen as beside the "
     "input, and nothing in DIR is overwritten.",
     DesktopControl::ownWidget},
    {SwitchValue{&ResizeOptions::skipExisting}, "", "--skip-existing", "",
     "pass over a FILE whose output is there already: under the name these options give it, without a "
     "counter (name_WxH.ext, in DIR with --output-dir, under the extension of --format), and of the target "
     "size by its header. Its line says it was skipped, and names that output in --json. So a run cut "
     "short, by a full disk or a kill, goes on where it ended when run again. A file of that name but "
     "another size is left alone, and the output is written beside it with a counter. Two FILEs given the "
     "same output name (a.png and a.jpg with --format) count as one: the second is passed over."},
    // Stored, though the desktop program offers no control for it: a colour set by hand is kept.
    {ColourValue{}, "resize.background", "--background", "#RRGGBB",
     "the colour that transparent parts of a picture are laid on in a JPEG output, which has no "
     "transparency (default #ffffff, white); PNG, WebP, BMP, HEIC and AVIF keep transparency and ignore "
     "it. A shell takes a word that starts with # for a comment: quote the colour ('#203040') or write "
     "--background=#203040."},
    {SwitchValue{&ResizeOptions::stripMetadata}, "resize.stripMetadata", "--strip", "",
     "write no EXIF into the outputs: no position, camera, serial number or thumbnail. The colour profile "
     "stays, and a turned photo is written upright. A file already at its target size that would "
     "otherwise be copied as it is, into --output-dir, is encoded again instead.",
     DesktopControl::checkBox, AppText::stripMetadata},
    {SwitchValue{&ResizeOptions::keepDates}, "resize.keepDates", "--keep-dates", "",
     "give each output the modification and access times of its original, to the nanosecond where the "
     "file system keeps them (on Windows the modification time only). Where the times cannot be set, the "
     "output stays and its line says so.",
     DesktopControl::checkBox, AppText::keepDates},
    {SwitchValue{&ResizeOptions::skipLarger}, "resize.skipLarger", "--skip-larger", "",
     "write nothing for a file whose output would have more bytes than the file itself: it counts as "
     "kept, not failed, and its line gives both sizes. This is decided on the encoded output, which a dry "
     "run does not make: --dry-run lists such a file as one to be written.",
     DesktopControl::checkBox, AppText::skipLarger},
    {SwitchValue{&ResizeOptions::neverEnlarge}, "resize.neverEnlarge", "--no-enlarge", "",
     "keep a file smaller than its target at its own size rather than enlarging it, as fit mode always "
     "does: it is taken as already at its target size",
     DesktopControl::checkBox, AppText::neverEnlarge},
}};

// The row of a switch or a number, found by its field; the row of the one option of a kind.
const ResizeOptionRow& optionRow(bool ResizeOptions::*field);
const ResizeOptionRow& optionRow(std::int64_t ResizeOptions::*field);
template <typename Value>
const ResizeOptionRow& optionRowOf() {
  for (const ResizeOptionRow& row : kResizeOptionRows)
    if (std::holds_alternative<Value>(row.value)) return row;
  throw std::logic_error("an option kind without a row");
}

// The desktop program's check boxes, in the table's order.
inline constexpr std::size_t kCheckBoxCount = [] {
  std::size_t count = 0;
  for (const ResizeOptionRow& row : kResizeOptionRows)
    if (row.control == DesktopControl::checkBox) ++count;
  return count;
}();
inline constexpr std::array<const ResizeOptionRow*, kCheckBoxCount> kCheckBoxRows = [] {
  std::array<const ResizeOptionRow*, kCheckBoxCount> rows{};
  std::size_t next = 0;
  for (const ResizeOptionRow& row : kResizeOptionRows)
    if (row.control == DesktopControl::checkBox) rows[next++] = &row;
  return rows;
}();

// The desktop program sets a check box's switch and labels it: a stored switch with a text.
static_assert(std::all_of(kCheckBoxRows.begin(), kCheckBoxRows.end(), [](const ResizeOptionRow* row) {
  return std::holds_alternative<SwitchValue>(row->value) && !row->key.empty() && row->text.has_value();
}));

// Two options under one key would read each other's values.
static_assert([] {
  for (std::size_t i = 0; i < kResizeOptionRows.size(); ++i)
    for (std::size_t j = i + 1; j < kResizeOptionRows.size(); ++j)
      if (!kResizeOptionRows[i].key.empty() && kResizeOptionRows[i].key == kResizeOptionRows[j].key) return false;
  return true;
}());

}  // namespace photo_scaler
