/*
 * Turns the command line into an Invocation or a UsageError, and writes the help text and the
 * manual page from the same option rows. makeOptionRows builds the rows from kResizeOptionRows and
 * adds the tool's own; optionRows keeps them for the whole run. parseArguments finds the row of
 * each option and has its apply write into Options: apply returns nothing on success, an empty
 * string for the general "invalid value" message, or a full message of its own. The mode and the
 * lists of sizes are settled only after the last argument, because options may come in any order.
 */
#include "arguments.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <set>
#include <string_view>
#include <variant>

#include "logic/option_table.h"

namespace photo_scaler::cli {
namespace {

// Joins several lambdas into one callable for std::visit. A kind of value added to the variant
// without a lambda in parserOf then fails to compile instead of being missed at run time.
template <typename... Kinds>
struct Overloaded : Kinds... {
  using Kinds::operator()...;
};
template <typename... Kinds>
Overloaded(Kinds...) -> Overloaded<Kinds...>;

constexpr std::string_view kProgram = "photo_scaler_cli";
constexpr std::string_view kOperands = "FILE|FOLDER...";
constexpr std::string_view kSummary = "resize photos in batches";
// Filled into lines by wrapped() for --help and by troff for the manual, so it must stay one
// paragraph: wrapped() breaks at spaces only and would count a newline as part of a word.
constexpr std::string_view kDescription =
    "Resizes each FILE with cubic interpolation and writes the result next to it as name_WxH.ext "
    "(name_WxH (2).ext and so on when that is taken); originals are never touched, and no file is "
    "ever overwritten. One line per file (per output, with several sizes) goes to standard output as "
    "soon as that file and every file before it are done; messages go to standard error, ending with a summary line: \"3 resized, 1 "
    "kept, 0 failed\" (\"3 resized, 1 kept, 5 skipped, 0 failed\" with --skip-existing), and \"; "
    "stopped after 4 of 40\" when the run was stopped.";

// A section whose text contains a newline is printed line by line as it stands; one without is
// filled to the width. A single newline added to a prose section would therefore switch off its
// wrapping.
constexpr HelpSection kSections[] = {
    {"Files already at their size",
     "Without --format and --output-dir nothing is written for a file that already has its target "
     "size. With either, it is written all the same: converted, or copied into DIR as it is. One "
     "with more bytes than --max-size allows is written again within them."},
    {"File names",
     "Paths are taken byte for byte: names that are not valid UTF-8 are read and written as they are. "
     "In --json output such bytes are shown as U+FFFD, and the line adds pathHex (and outputHex), the "
     "name's bytes in hex. In text lines on a terminal, a name with control characters or such bytes "
     "is quoted as ls quotes it ('a'$'\\n''b.jpg'). A path that is no regular file (a folder "
     "without -r, a FIFO, a device) gets a line of its own saying so, and is never opened."},
    {"Stopping",
     "SIGINT (Ctrl-C) and, but on Windows, SIGTERM and SIGHUP let the still pictures in hand finish and "
     "be written, stop an animation in hand at its next frame without writing it, start no new file and "
     "print the line of every file up to the first not finished; a second signal ends the tool at once. "
     "An output gets its name only once it is complete, so none is left half written under it. On "
     "Linux it has no name at all until then, so even SIGKILL or a power cut leaves nothing behind; "
     "where the file system cannot hold such files (NFS), it is written as a hidden "
     ".photo_scaler-HOST-...tmp file, which the next run that writes into its folder removes once the "
     "process that made it has surely ended."},
    {"Exit status",
     "0 when no file failed; 1 when any file failed, or a folder was given without -r or could not "
     "be read; 2 for a usage "
     "error (an unknown option or value, an output folder that cannot be made or is not a folder, a "
     "list that cannot be opened), in which case nothing is done, and for a list that fails to read "
     "midway; 128 plus the signal when stopped by one: 130 for SIGINT, 143 for SIGTERM, 129 for "
     "SIGHUP."},
    {"Examples",
     "photo_scaler_cli --mode fit --width 1920 --height 1080 *.jpg\n"
     "photo_scaler_cli -r --format webp --output-dir web/ Pictures/\n"
     "photo_scaler_cli --box 1920x1080,640x360 --max-size 400K *.jpg\n"
     "find . -name '*.png' -print0 | photo_scaler_cli --files-from - -0 --width 800"},
};

// A whole decimal number, limited to [lowest, highest]; digits beyond the range of int64 are
// limited the same way rather than refused.
std::optional<std::int64_t> limitedNumber(std::string_view text, OptionLimit limit) {
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  // The sign is taken off by hand because from_chars does not accept a plus. Only one is removed,
  // so "+-5" fails the digit test below.
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  // Past this test the text is digits only, so the one error left for from_chars is a number out
  // of range.
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::int64_t value = 0;
  if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc())
    value = std::numeric_limits<std::int64_t>::max();
  // The largest int64 can be negated without overflow, so a huge negative number ends at the
  // lowest limit just as a huge positive one ends at the highest.
  if (negative) value = -value;
  return std::clamp(value, limit.lowest, limit.highest);
}

// Puts `last` before the final item and `separator` before the others: three names with ", " and "
// or " read "a, b or c", two read "a or b", and one stands alone.
template <typename Row, typename Name>
std::string joined(std::span<const Row> rows, Name name, std::string_view separator, std::string_view last) {
  std::string text;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) text += i + 1 == rows.size() ? last : separator;
    text += name(rows[i]);
  }
  return text;
}

std::string formatNameOf(const OutputFormatRow& row) { return std::string(row.name); }

// ".jpg, .jpeg or .jpe JPEG, .webp lossless WebP, ..., anything else PNG": what each output
// extension is written as without --format.
std::string formatsByExtension() {
  std::string text;
  for (const OutputFormatRow& row : kOutputFormats) {
    // The first empty entry ends a row's list of extensions; the rest of the array is filler.
    const auto chosenBy = std::find(row.chosenBy.begin(), row.chosenBy.end(), std::string_view());
    // A format that no extension chooses can only be had with --format, so it has no place in this
    // list.
    if (chosenBy == row.chosenBy.begin()) continue;
    text += joined(std::span<const std::string_view>(row.chosenBy.begin(), chosenBy),
                   [](std::string_view extension) { return std::string(extension); }, ", ", " or ");
    text += row.loss == imaging::Loss::underByteLimit ? " lossless " : " ";
    text += std::string(row.title) + ", ";
  }
  // Each entry above ends with a comma and a space, which this closing phrase relies on.
  return text + "anything else " + std::string(outputFormatRow(imaging::kFormatOfOtherExtensions).title);
}

// The empty value name is what marks a switch: parseArguments then takes no value for it and
// refuses "--json=x". `set` is a plain function pointer, so the lambdas passed here cannot capture
// anything.
OptionRow switchRow(std::string flag, std::string shortFlag, std::string help, void (*set)(Options&)) {
  return {std::move(flag), std::move(shortFlag), "", std::move(help), Request::run,
          [set](Options& options, const std::string&) -> std::optional<std::string> {
            set(options);
            return std::nullopt;
          }};
}

// apply stays empty, and calling it would throw; parseArguments returns for such a request before
// it gets that far.
OptionRow requestRow(std::string flag, std::string shortFlag, std::string help, Request request) {
  return {std::move(flag), std::move(shortFlag), "", std::move(help), request, {}};
}

// "1920,1280,640" as whole numbers, each limited as one alone; nothing when any is empty or not a
// number.
std::optional<std::vector<std::int64_t>> limitedNumbers(std::string_view text, OptionLimit limit) {
  std::vector<std::int64_t> numbers;
  // Each turn takes the text up to the next comma or the end. "1920,,640" and "1920," both yield
  // an empty piece, which limitedNumber refuses, and with it the whole list. A returned list thus
  // holds at least one number, as setSizes requires.
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(text.find(',', start), text.size());
    const std::optional<std::int64_t> number = limitedNumber(text.substr(start, end - start), limit);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
    if (end == text.size()) return numbers;
    start = end + 1;
  }
}

// The sizes beyond the first hold a value of each list given; one left at 0 was not given.
void setSizes(ResizeOptions& options, std::int64_t ResizeOptions::*field, std::int64_t SizeValues::*more,
              const std::vector<std::int64_t>& values) {
  // The first value lives in the option itself and the others in moreSizes, one place lower:
  // widths 1920,1280,640 give width 1920 and entries with 1280 and 640.
  options.*field = values.front();
  // Clears what an earlier use of the same option left behind, so the last one given replaces it
  // entirely, even with a shorter list.
  for (SizeValues& size : options.moreSizes) size.*more = 0;
  // The list only grows here, since another option may already have filled more entries. The
  // surplus is cut in settledSizes, once the mode is known.
  if (options.moreSizes.size() < values.size() - 1) options.moreSizes.resize(values.size() - 1);
  for (std::size_t index = 1; index < values.size(); ++index) options.moreSizes[index - 1].*more = values[index];
}

// "1920x1080,1280x720": the widths and heights that fit mode pairs.
std::optional<std::string> applyBoxes(Options& options, const std::string& value) {
  std::vector<std::int64_t> widths;
  std::vector<std::int64_t> heights;
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(value.find(',', start), value.size());
    const std::string_view box = std::string_view(value).substr(start, end - start);
    const std::size_t by = box.find('x');
    // The box is split at its first x. "1920" has none and is refused; "1920x1080x2" leaves
    // "1080x2" as the height, which is not a number.
    const std::optional<std::int64_t> width =
        by == std::string_view::npos ? std::nullopt : limitedNumber(box.substr(0, by), kWidthOption.limit);
    const std::optional<std::int64_t> height =
        by == std::string_view::npos ? std::nullopt : limitedNumber(box.substr(by + 1), kHeightOption.limit);
    // Nothing has been written to the options at this point, so a refused list leaves them as they
    // were.
    if (!width || !height) return "invalid box '" + std::string(box) + "' for --box; use WIDTHxHEIGHT";
    widths.push_back(*width);
    heights.push_back(*height);
    if (end == value.size()) break;
    start = end + 1;
  }
  // Sets fit mode directly; impliedMode leaves the mode alone once --box has been given. The two
  // lists have equal lengths, so "1920x1080,640x360" becomes width 1920, height 1080 and one
  // further entry of 640 and 360.
  options.resize.mode = ResizeMode::fit;
  setSizes(options.resize, &ResizeOptions::width, &SizeValues::width, widths);
  setSizes(options.resize, &ResizeOptions::height, &SizeValues::height, heights);
  return std::nullopt;
}

// "500K", "2M" or bytes: decimal units.
std::optional<std::int64_t> byteCount(std::string_view text) {
  std::int64_t unit = 1;
  if (text.ends_with('K') || text.ends_with('k')) unit = 1000;
  if (text.ends_with('M') || text.ends_with('m')) unit = 1'000'000;
  // Both units are a single letter. What remains must be digits only, so "K" alone and "1.5M" are
  // refused.
  if (unit > 1) text.remove_suffix(1);
  std::int64_t count = 0;
  // The digit test comes first because from_chars would accept a minus and would stop quietly at a
  // stray character. The count is compared with the maximum divided by the unit so that the
  // product below cannot overflow: "400K" passes and gives 400 * 1000 = 400000, while "0" is
  // refused.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      std::from_chars(text.data(), text.data() + text.size(), count).ec != std::errc() || count < 1 ||
      count > std::numeric_limits<std::int64_t>::max() / unit)
    return std::nullopt;
  return count * unit;
}

// The sizes as the mode reads them: each entry beyond the first complete, lists that fit mode pairs
// of one length. Why not, when they are not.
std::optional<std::string> settledSizes(ResizeOptions& options) {
  // Counts the values of one list: 1 for the option's own, plus the entries above 0. Widths
  // 1920,1280,640 count 3. A value limited to 0 would look as if it had not been given, so the
  // lowest limit of a size must stay above 0.
  const auto given = [&](std::int64_t SizeValues::*field) {
    return 1 + static_cast<std::size_t>(std::count_if(options.moreSizes.begin(), options.moreSizes.end(),
                                                      [&](const SizeValues& size) { return size.*field > 0; }));
  };
  const std::size_t widths = given(&SizeValues::width);
  const std::size_t heights = given(&SizeValues::height);
  std::size_t count = 1;
  switch (options.mode) {
    case ResizeMode::width: count = widths; break;
    case ResizeMode::height: count = heights; break;
    case ResizeMode::percent: count = given(&SizeValues::percent); break;
    // The n-th width belongs to the n-th height, so lists of different lengths have no meaning:
    // two widths with one height are refused, not filled up.
    case ResizeMode::fit:
      if (widths != heights)
        return "fit mode pairs --width and --height by position; give as many of each (widths: " +
               std::to_string(widths) + ", heights: " + std::to_string(heights) + ")";
      count = widths;
      break;
  }
  // Drops entries that only a list unused by this mode has made: in width mode, two widths and
  // three percentages leave one entry. setSizes fills from the front, so cutting the end loses
  // none of the values that count.
  options.moreSizes.resize(count - 1);
  // A field still at 0 takes the option's first value, so that a later reader finds each entry
  // complete whichever field it looks at.
  for (SizeValues& size : options.moreSizes)
    for (const auto& [field, first] : {std::pair{&SizeValues::width, options.width},
                                      std::pair{&SizeValues::height, options.height},
                                      std::pair{&SizeValues::percent, options.percent}})
      if (size.*field == 0) size.*field = first;
  return std::nullopt;
}

// Without --mode, the size options given say which mode is meant: a height alone is not asked for
// to be ignored in favour of the default width.
ResizeMode impliedMode(const std::set<std::string_view>& given, ResizeMode stated) {
  // A mode named outright wins, and so does --box, which has set fit itself. Otherwise `stated` is
  // still the default from Options.
  if (given.contains("--mode") || given.contains("--box")) return stated;
  const bool width = given.contains("--width");
  const bool height = given.contains("--height");
  const bool percent = given.contains("--percent");
  // Only clear cases change the mode: a percentage alone, a height alone, or width and height
  // together, which means fit. A percentage mixed with either side keeps the default.
  if (percent && !width && !height) return ResizeMode::percent;
  if (height && !width && !percent) return ResizeMode::height;
  if (width && height && !percent) return ResizeMode::fit;
  return stated;
}

// Replaces the first occurrence only; text without the name comes back unchanged.
std::string replaced(std::string text, std::string_view name, std::string_view value) {
  const std::size_t at = text.find(name);
  return at == std::string::npos ? text : text.replace(at, name.size(), value);
}

std::string helpOf(const ResizeOptionRow& option) {
  // The range and the default are taken from the same limits that the parser applies, so the help
  // cannot disagree with what is accepted. A number limited to 1 to 100 with fallback 90 ends in
  // ", 1-100 (default 90)".
  if (const auto* number = std::get_if<NumberValue>(&option.value))
    return std::string(option.help) + ", " + std::to_string(number->limit.lowest) + "-" +
           std::to_string(number->limit.highest) + " (default " + std::to_string(number->limit.fallback) + ")" +
           std::string(number->helpAfterLimits);
  // The help of the format option carries placeholders, filled here from kOutputFormats; a new row
  // there appears in the text without a change here.
  if (std::holds_alternative<FormatValue>(option.value)) {
    const std::span<const OutputFormatRow> formats = kOutputFormats;
    std::string help = replaced(std::string(option.help), "{names}", joined(formats, formatNameOf, ", ", " or "));
    help = replaced(std::move(help), "{extensions}",
                    joined(formats, [](const OutputFormatRow& row) { return std::string(row.extension); }, ", ", ", "));
    return replaced(std::move(help), "{byExtension}", formatsByExtension());
  }
  return std::string(option.help);
}

using Parse = std::function<std::optional<std::string>(Options&, const std::string&)>;

// Each kind of value as the command line takes it.
Parse parserOf(const ResizeOptionRow& option) {
  // Picks the parser by the kind of value the row holds. The parsers copy what they need from the
  // row, a member pointer, limits or the flag, and keep no reference to it.
  return std::visit(
      Overloaded{
          [](const SwitchValue& value) -> Parse {
            return [field = value.field](Options& options, const std::string&) -> std::optional<std::string> {
              options.resize.*field = true;
              return std::nullopt;
            };
          },
          [](const NumberValue& value) -> Parse {
            return [value](Options& options, const std::string& text) -> std::optional<std::string> {
              const std::optional<std::int64_t> parsed = limitedNumber(text, value.limit);
              // The empty string asks parseArguments for its general message, which names the
              // value and the flag.
              if (!parsed) return "";
              options.resize.*value.field = *parsed;
              return std::nullopt;
            };
          },
          [](const ModeValue&) -> Parse {
            return [](Options& options, const std::string& text) -> std::optional<std::string> {
              for (ResizeMode mode : kResizeModes)
                if (resizeModeName(mode) == text) {
                  options.resize.mode = mode;
                  return std::nullopt;
                }
              return "";
            };
          },
          [](const FormatValue&) -> Parse {
            return [](Options& options, const std::string& text) -> std::optional<std::string> {
              for (const OutputFormatRow& row : kOutputFormats)
                if (row.name == text) {
                  options.resize.format = row.format;
                  return std::nullopt;
                }
              // Unlike a mode, an unknown format gets a message of its own that lists the names to
              // choose from.
              return "unknown format '" + text + "'; use " +
                     joined(std::span<const OutputFormatRow>(kOutputFormats), formatNameOf, ", ", " or ");
            };
          },
          [](const FolderValue&) -> Parse {
            return [](Options& options, const std::string& text) -> std::optional<std::string> {
              if (text.empty()) return "";
              options.resize.outputFolder.path = text;
              return std::nullopt;
            };
          },
          [flag = std::string(option.flag)](const ByteLimitValue&) -> Parse {
            // The flag is copied in for the message, since the parser itself is handed only the
            // options and the value.
            return [flag](Options& options, const std::string& text) -> std::optional<std::string> {
              const std::optional<std::int64_t> bytes = byteCount(text);
              if (!bytes) return "invalid size '" + text + "' for " + flag + "; use 500K, 2M or bytes";
              options.resize.maxBytes = *bytes;
              return std::nullopt;
            };
          },
          [flag = std::string(option.flag)](const ColourValue&) -> Parse {
            return [flag](Options& options, const std::string& text) -> std::optional<std::string> {
              const std::optional<Rgb> colour = parseRgb(text);
              if (!colour) return "invalid colour '" + text + "' for " + flag + "; use #rrggbb";
              options.resize.background = *colour;
              return std::nullopt;
            };
          },
      },
      option.value);
}

// The sizes that take a list, one output for each value, beside where the further values go.
constexpr std::pair<std::int64_t ResizeOptions::*, std::int64_t SizeValues::*> kSizeLists[] = {
    {&ResizeOptions::width, &SizeValues::width},
    {&ResizeOptions::height, &SizeValues::height},
    {&ResizeOptions::percent, &SizeValues::percent},
};

OptionRow resizeRow(const ResizeOptionRow& option) {
  OptionRow row{std::string(option.flag), "", std::string(option.valueName), helpOf(option), Request::run,
                parserOf(option)};
  // Null for options that are not numbers. Of the numbers, only those whose field is in kSizeLists
  // pass the test in the loop; the others keep the single-value parser.
  const auto* number = std::get_if<NumberValue>(&option.value);
  for (const auto& [field, more] : kSizeLists) {
    if (number == nullptr || number->field != field) continue;
    row.valueName = "N[,N...]";
    row.help += "; a list gives one output for each";
    // Replaces the parser from parserOf with one that takes a list. A single number is a list of
    // one, so "--width 800" goes this way too and clears the further widths of an earlier --width.
    row.apply = [field = field, more = more, limit = number->limit](Options& options,
                                                                    const std::string& value) -> std::optional<std::string> {
      const std::optional<std::vector<std::int64_t>> parsed = limitedNumbers(value, limit);
      if (!parsed) return "";
      setSizes(options.resize, field, more, *parsed);
      return std::nullopt;
    };
  }
  return row;
}

// The order of the rows here is their order in the help and the manual.
std::vector<OptionRow> makeOptionRows() {
  std::vector<OptionRow> rows;
  for (const ResizeOptionRow& option : kResizeOptionRows) {
    rows.push_back(resizeRow(option));
    const auto* number = std::get_if<NumberValue>(&option.value);
    // --box is put straight after the percentage so that the size options stand together. It has
    // no row in kResizeOptionRows because it only sets the mode, width and height that exist
    // already.
    if (number != nullptr && number->field == &ResizeOptions::percent)
      rows.push_back({"--box", "", "WxH[,WxH...]",
                      "shrink into each box, never enlarging, one output each: --mode fit with --width and "
                      "--height lists of the boxes' sides",
                      Request::run, applyBoxes});
  }
  rows.push_back(switchRow("--json", "", "one JSON object per file instead of a text line",
                           [](Options& options) { options.json = true; }));
  rows.push_back(switchRow("--recursive", "-r",
                           "walk each FOLDER and its sub-folders (not links to folders) for images of a "
                           "readable format, by extension, in sorted order; without it a FOLDER is an "
                           "error. Earlier outputs of this tool are passed over and named at the end: "
                           "name_WxH.ext or name_WxH (n).ext with a name.* image beside it and a header "
                           "that says WxH. A FILE named is always resized.",
                           [](Options& options) { options.recursive = true; }));
  rows.push_back(switchRow("--include-outputs", "", "take earlier outputs in a walk as well",
                           [](Options& options) { options.earlierOutputs = EarlierOutputs::include; }));
  rows.push_back({"--files-from", "", "LIST",
                  "read more paths from the file LIST (- for standard input), one a line; they are taken "
                  "after those on the command line, folders among them walked with -r. LIST is read as "
                  "the run reaches its paths: the first file starts at once, and a list of any length, "
                  "or one that never ends, takes no more memory. A LIST that cannot be opened is a "
                  "usage error; one that fails to read midway stops taking paths, lets the files in "
                  "hand finish, says so and exits with 2.",
                  Request::run, [](Options& options, const std::string& value) -> std::optional<std::string> {
                    // An empty filesFrom is how the checks at the end of parseArguments tell that
                    // no list was given, so an empty value has to be refused.
                    if (value.empty()) return "";
                    options.filesFrom = value;
                    return std::nullopt;
                  }});
  rows.push_back(switchRow("--null", "-0",
                           "the paths in LIST end with a NUL byte rather than a new line, as find -print0 "
                           "writes them",
                           [](Options& options) { options.listSeparator = ListSeparator::nul; }));
  rows.push_back(switchRow("--dry-run", "-n",
                           "print what each file would become (its target size and output path) and write "
                           "nothing; sizes are read from the headers, no picture is decoded",
                           [](Options& options) { options.resize.writeMode = WriteMode::dryRun; }));
  rows.push_back(requestRow("--help", "-h", "print this help", Request::help));
  rows.push_back(requestRow("--version", "", "show the version", Request::version));
  return rows;
}

// The name must match in full, so short options cannot be bundled: "-rn" is unknown. The pointer
// stays valid because optionRows never rebuilds its rows.
const OptionRow* rowNamed(std::string_view name) {
  const std::span<const OptionRow> rows = optionRows();
  const auto row = std::find_if(rows.begin(), rows.end(), [&](const OptionRow& option) {
    return option.flag == name || (!option.shortFlag.empty() && option.shortFlag == name);
  });
  return row == rows.end() ? nullptr : &*row;
}

// Two forms separated by exactly one newline; usageText splits the text there to indent the
// second.
std::string synopsis() {
  return std::string(kProgram) + " [OPTION]... " + std::string(kOperands) + "\n" + std::string(kProgram) +
         " [OPTION]... --files-from LIST [" + std::string(kOperands) + "]";
}

// Gives "-r, --recursive" or "--files-from LIST".
std::string optionLabel(const OptionRow& row) {
  std::string label = row.shortFlag.empty() ? "" : row.shortFlag + ", ";
  label += row.flag;
  if (!row.valueName.empty()) label += " " + row.valueName;
  return label;
}

// Words filled into lines of at most `width` columns, each starting with `indent`.
std::string wrapped(std::string_view text, std::size_t indent, std::size_t width) {
  std::string out(indent, ' ');
  std::size_t column = indent;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const std::string_view word = text.substr(start, end - start);
    // A column beyond the indent means that the line already holds a word; the 1 is the space
    // before the next. A word longer than the width is not cut but gets a line to itself.
    if (column > indent && column + 1 + word.size() > width) {
      out.append("\n").append(indent, ' ');
      column = indent;
    } else if (column > indent) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    start = end + 1;
  }
  return out + "\n";
}

// Text as troff shows it literally: backslashes and hyphens escaped, no line starting a request.
std::string troffText(std::string_view text) {
  std::string out;
  // Starts as true because callers mostly place the text at the beginning of a line. In the middle
  // of one, the escape below prints nothing and does no harm.
  bool lineStart = true;
  for (char c : text) {
    // A line that begins with a dot or an apostrophe is a request to troff and would vanish from
    // the page; the zero-width \& in front makes it text.
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
    lineStart = c == '\n';
  }
  return out;
}

// Changes ASCII letters only, whatever the locale; other bytes pass through.
std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

std::span<const OptionRow> optionRows() {
  // Built on the first call and kept until the process ends. rowNamed hands out pointers into it,
  // and parseArguments keeps views of its flags, so the rows must not change afterwards.
  static const std::vector<OptionRow> rows = makeOptionRows();
  return rows;
}

std::span<const HelpSection> helpSections() { return kSections; }

std::variant<Invocation, UsageError> parseArguments(std::span<const std::string> arguments) {
  Invocation invocation;
  Options& options = invocation.options;
  bool onlyFiles = false;
  std::set<std::string_view> given;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" counts as a file, as does everything after "--", which is how a name starting
    // with a hyphen can be given.
    if (onlyFiles || argument == "-" || !argument.starts_with("-")) {
      options.files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      onlyFiles = true;
      continue;
    }
    // "--name value" or "--name=value"
    const auto equals = argument.starts_with("--") ? argument.find('=') : std::string::npos;
    // Without an equals sign the position is npos and substr takes the whole argument. Only long
    // options are split, so "-0=x" is looked up as it stands.
    const std::string name = argument.substr(0, equals);
    const OptionRow* row = rowNamed(name);
    if (row == nullptr || (row->valueName.empty() && equals != std::string::npos))
      return UsageError{"unknown option '" + name + "'"};
    // Help and version end the parsing at once: a mistake before them is still reported, while
    // anything after them is not looked at.
    if (row->request != Request::run) return Invocation{row->request, options};
    std::string value;
    if (row->valueName.empty()) {
      // a switch
    } else if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken whatever it looks like, so that "--files-from -" can mean
      // standard input. It also means that "--width --json" tries "--json" as the width and
      // refuses it.
      value = arguments[++i];
    } else {
      return UsageError{"option '" + name + "' needs a value"};
    }
    if (const std::optional<std::string> refused = row->apply(options, value))
      return UsageError{refused->empty() ? "invalid value '" + value + "' for " + row->flag : *refused};
    // Stores the row's flag, not the name as typed: the name is a local string that dies with this
    // turn, while the flag lives as long as the rows, and a short form is then known by its long
    // one.
    given.insert(row->flag);
  }
  // Has to come before settledSizes, which counts and cuts the lists according to the mode.
  options.resize.mode = impliedMode(given, options.resize.mode);
  if (const std::optional<std::string> unpaired = settledSizes(options.resize)) return UsageError{*unpaired};
  // Checked after the loop because --null may stand before the --files-from it belongs to.
  if (options.listSeparator == ListSeparator::nul && options.filesFrom.empty())
    return UsageError{"--null needs --files-from"};
  if (options.files.empty() && options.filesFrom.empty()) return UsageError{"no input files"};
  return invocation;
}

std::string usageText() {
  constexpr std::size_t kWidth = 79;
  constexpr std::size_t kHelpColumn = 17;
  std::string text = "usage: ";
  const std::string lines = synopsis();
  // Seven spaces, the length of "usage: ", put the second form under the first.
  text += lines.substr(0, lines.find('\n') + 1) + "       " + lines.substr(lines.find('\n') + 1) + "\n\n";
  text += wrapped(kDescription, 0, kWidth) + "\n";
  for (const OptionRow& row : optionRows()) {
    const std::string label = "  " + optionLabel(row);
    std::string help = wrapped(row.help, kHelpColumn, kWidth);
    // wrapped() has started the help with 17 spaces, and a short label takes the place of the
    // first of them: "  -h, --help" covers 12 and leaves 5. A label of 16 characters or more, such
    // as "  -r, --recursive" with 17, would leave too small a gap or none and gets a line of its
    // own.
    if (label.size() < kHelpColumn - 1)
      help.replace(0, label.size(), label);
    else
      help = label + "\n" + help;
    text += help;
  }
  for (const HelpSection& section : kSections) {
    text.append("\n").append(section.title).append(":\n");
    // Lines of their own (commands) are shown as they are.
    if (std::string_view(section.text).find('\n') == std::string_view::npos) {
      text += wrapped(section.text, 2, kWidth);
      continue;
    }
    // When the last line has been taken, end equals the size and start moves one past it, which
    // ends the loop.
    for (std::size_t start = 0; start <= section.text.size();) {
      const std::size_t end = std::min(section.text.find('\n', start), section.text.size());
      text += "  " + std::string(section.text.substr(start, end - start)) + "\n";
      start = end + 1;
    }
  }
  return text;
}

std::string manPage(std::string_view version) {
  // The date field is left empty, so the page depends on nothing but the version and the texts.
  std::string page = ".TH " + upperCase(kProgram) + " 1 \"\" \"" + std::string(kProgram) + " " +
                     std::string(version) + "\" \"User Commands\"\n";
  page += ".SH NAME\n" + troffText(kProgram) + " \\- " + troffText(kSummary) + "\n";
  page += ".SH SYNOPSIS\n";
  const std::string lines = synopsis();
  // .nf turns filling off, which keeps the two forms of the synopsis on separate lines; .fi turns
  // it on again.
  page += ".nf\n" + troffText(lines) + "\n.fi\n";
  page += ".SH DESCRIPTION\n" + troffText(kDescription) + "\n";
  page += ".SH OPTIONS\n";
  for (const OptionRow& row : optionRows()) {
    // .TP takes the next line as the tag and what follows as its indented text, so the label must
    // stay on one line and the help must begin a new one.
    page += ".TP\n";
    if (!row.shortFlag.empty()) page += "\\fB" + troffText(row.shortFlag) + "\\fR, ";
    page += "\\fB" + troffText(row.flag) + "\\fR";
    if (!row.valueName.empty()) page += " \\fI" + troffText(row.valueName) + "\\fR";
    // The help goes in unwrapped, since troff fills the lines to the reader's own width.
    page.append("\n").append(troffText(row.help)).append("\n");
  }
  for (const HelpSection& section : kSections) {
    page += ".SH " + upperCase(section.title) + "\n";
    // The same rule as in usageText: a newline in the text means that its lines are shown as they
    // are.
    const bool lines = std::string_view(section.text).find('\n') != std::string_view::npos;
    page += lines ? ".nf\n" + troffText(section.text) + "\n.fi\n" : troffText(section.text) + "\n";
  }
  return page;
}

}  // namespace photo_scaler::cli
