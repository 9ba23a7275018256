/*
 * Makes the table of options that the parser looks names up in and the help texts print. Each row
 * carries its label, its help and a function that writes a value into Options. Rows for resize
 * options are derived from kResizeOptionRows, with a parser chosen by the kind of value; the
 * tool's other options are written out in makeOptionRows. An apply function returns nothing when
 * it took the value, an empty string when the caller is to word the refusal, or a complete message
 * of its own.
 */
#include <functional>
#include <variant>

#include "arguments.h"
#include "help_text.h"
#include "logic/option_table.h"
#include "value_parsers.h"

namespace photo_scaler::cli {
namespace {

// The empty valueName is what makes a row a switch: parseArguments then takes no value for it and
// passes an empty string, which is ignored here. Since `set` is a plain function pointer, only
// lambdas without captures can be given.
OptionRow switchRow(std::string flag, std::string shortFlag, std::string help, void (*set)(Options&)) {
  return {std::move(flag), std::move(shortFlag), "", std::move(help), Request::run,
          [set](Options& options, const std::string&) -> std::optional<std::string> {
            set(options);
            return std::nullopt;
          }};
}

// The apply function is left empty, and calling it would throw. parseArguments returns on a
// request other than run before it gets that far.
OptionRow requestRow(std::string flag, std::string shortFlag, std::string help, Request request) {
  return {std::move(flag), std::move(shortFlag), "", std::move(help), request, {}};
}

// The sizes beyond the first hold a value of each list given; one left at 0 was not given.
void setSizes(ResizeOptions& options, std::int64_t ResizeOptions::*field, std::int64_t SizeValues::*more,
              const std::vector<std::int64_t>& values) {
  // `values` must not be empty: front would be undefined, and size() - 1 below would wrap around
  // to a huge count.
  options.*field = values.front();
  // An option given twice must leave nothing of its first list: after --width 800,400,200 and then
  // --width 600, the 400 and 200 are gone.
  for (SizeValues& size : options.moreSizes) size.*more = 0;
  // Only ever grows, because a longer list of another size may already have made entries. After
  // three widths and two heights there are two entries, the second with a height of 0, and
  // settledSizes counts on that 0 to see where the heights ended.
  if (options.moreSizes.size() < values.size() - 1) options.moreSizes.resize(values.size() - 1);
  for (std::size_t index = 1; index < values.size(); ++index) options.moreSizes[index - 1].*more = values[index];
}

// "1920x1080,1280x720": the widths and heights that fit mode pairs.
std::optional<std::string> applyBoxes(Options& options, const std::string& value) {
  std::vector<std::int64_t> widths;
  std::vector<std::int64_t> heights;
  // There is no condition on the loop, so an empty value or a comma at the end yields an empty
  // box, which is refused below instead of being passed over.
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(value.find(',', start), value.size());
    const std::string_view box = std::string_view(value).substr(start, end - start);
    const std::size_t by = box.find('x');
    const std::optional<std::int64_t> width =
        by == std::string_view::npos ? std::nullopt : limitedNumber(box.substr(0, by), kWidthOption.limit);
    const std::optional<std::int64_t> height =
        by == std::string_view::npos ? std::nullopt : limitedNumber(box.substr(by + 1), kHeightOption.limit);
    // Options are changed only after every box has been read, so a refused list leaves them as
    // they were.
    if (!width || !height) return "invalid box '" + std::string(box) + "' for --box; use WIDTHxHEIGHT";
    widths.push_back(*width);
    heights.push_back(*height);
    if (end == value.size()) break;
    start = end + 1;
  }
  // The mode is set here directly, and impliedMode leaves it alone when --box was given. As both
  // lists hold one value per box, "1920x1080,640x360" becomes widths 1920 and 640 with heights
  // 1080 and 360, which settledSizes pairs by position.
  options.resize.mode = ResizeMode::fit;
  setSizes(options.resize, &ResizeOptions::width, &SizeValues::width, widths);
  setSizes(options.resize, &ResizeOptions::height, &SizeValues::height, heights);
  return std::nullopt;
}

using Parse = std::function<std::optional<std::string>(Options&, const std::string&)>;

// Each kind of value as the command line takes it.
Parse parserOf(const ResizeOptionRow& option) {
  // std::visit compiles only if each kind of value has its lambda, so a kind added to the variant
  // needs a parser here as well.
  return std::visit(
      Overloaded{
          [](const SwitchValue& value) -> Parse {
            // The function lives on in the row after this call, so it captures a copy of the
            // member pointer and not a reference to the option.
            return [field = value.field](Options& options, const std::string&) -> std::optional<std::string> {
              options.resize.*field = true;
              return std::nullopt;
            };
          },
          [](const NumberValue& value) -> Parse {
            return [value](Options& options, const std::string& text) -> std::optional<std::string> {
              const std::optional<std::int64_t> parsed = limitedNumber(text, value.limit);
              // The empty text leaves the wording to parseArguments, which knows the flag:
              // "invalid value 'x' for --width".
              if (!parsed) return "";
              options.resize.*value.field = *parsed;
              return std::nullopt;
            };
          },
          [](const ModeValue&) -> Parse {
            return [](Options& options, const std::string& text) -> std::optional<std::string> {
              // Names have to match exactly, including their case.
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
              return "unknown format '" + text + "'; use " +
                     formatNames();
            };
          },
          [](const FolderValue&) -> Parse {
            return [](Options& options, const std::string& text) -> std::optional<std::string> {
              // An empty value can arrive from "--name=" or from an empty argument.
              if (text.empty()) return "";
              options.resize.outputFolder.path = text;
              return std::nullopt;
            };
          },
          [flag = std::string(option.flag)](const ByteLimitValue&) -> Parse {
            // The message names the flag, but apply receives only the options and the text, so the
            // flag is captured as a string of its own.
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

// Starts with the parser for the option's kind, then swaps in one that reads a list if the option
// is a width, height or percent.
OptionRow resizeRow(const ResizeOptionRow& option) {
  OptionRow row{std::string(option.flag), "", std::string(option.valueName), resizeOptionHelp(option), Request::run,
                parserOf(option)};
  const auto* number = std::get_if<NumberValue>(&option.value);
  for (const auto& [field, more] : kSizeLists) {
    // Options are recognised by the member they write, not by their flag. The three members
    // differ, so at most one entry matches.
    if (number == nullptr || number->field != field) continue;
    row.valueName = "N[,N...]";
    row.help += "; a list gives one output for each";
    // Takes the place of the parser for a single number. A lone value is simply a list of one:
    // setSizes stores it and leaves no further value behind.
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

// The order of the rows is the order in which the usage text and the manual page list them.
std::vector<OptionRow> makeOptionRows() {
  std::vector<OptionRow> rows;
  for (const ResizeOptionRow& option : kResizeOptionRows) {
    rows.push_back(resizeRow(option));
    const auto* number = std::get_if<NumberValue>(&option.value);
    // Puts --box directly after the percent option. It has no row in the shared table, as it only
    // sets the mode, widths and heights that other options set too.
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
                    // An empty filesFrom means that no list was given, so an empty name is refused
                    // here; otherwise parseArguments could not tell the two apart.
                    if (value.empty()) return "";
                    options.filesFrom = value;
                    return std::nullopt;
                  }});
  // Only picks the separator. That a list was given as well is checked after all arguments are
  // read, so the two options may come in either order.
  rows.push_back(switchRow("--null", "-0",
                           "the paths in LIST end with a NUL byte rather than a new line, as find -print0 "
                           "writes them",
                           [](Options& options) { options.listSeparator = ListSeparator::nul; }));
  rows.push_back(switchRow("--dry-run", "-n",
                           "print what each file would become (its target size and output path) and write "
                           "nothing; sizes are read from the headers, no picture is decoded",
                           [](Options& options) { options.resize.writeMode = WriteMode::dryRun; }));
  // These rows carry a request instead of a setting, and the first one met ends the parsing.
  rows.push_back(requestRow("--help", "-h", "print this help", Request::help));
  rows.push_back(requestRow("--version", "", "show the version", Request::version));
  return rows;
}

}  // namespace

std::span<const OptionRow> optionRows() {
  // Built on the first call, which the language makes safe across threads, and not changed
  // afterwards. Pointers to rows and views of their flags therefore stay valid until the program
  // exits.
  static const std::vector<OptionRow> rows = makeOptionRows();
  return rows;
}

}  // namespace photo_scaler::cli
