/*
 * Turns the argument list into an Invocation or a usage error. One pass looks up each option's row
 * and lets it write into Options; whatever depends on several options together is settled after
 * the pass. The mode is worked out first, because it decides which list of sizes counts when
 * settledSizes then trims and completes the entries. Checks for a missing list or missing input
 * come last.
 */
#include <algorithm>
#include <set>
#include <string_view>

#include "arguments.h"

namespace photo_scaler::cli {
namespace {

// The sizes as the mode reads them: each entry beyond the first complete, lists that fit mode pairs
// of one length. Why not, when they are not.
std::optional<std::string> settledSizes(ResizeOptions& options) {
  // Counts the first value plus each entry that has one; a 0 marks an entry this list did not
  // reach.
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
    case ResizeMode::fit:
      if (widths != heights)
        return "fit mode pairs --width and --height by position; give as many of each (widths: " +
               std::to_string(widths) + ", heights: " + std::to_string(heights) + ")";
      count = widths;
      break;
  }
  // Drops entries that only a list unused by the mode had made: in width mode, two widths and
  // three heights leave one further entry.
  options.moreSizes.resize(count - 1);
  // Fills the gaps with the first value, so in width mode each further width carries the same
  // height and percent as the first.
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
  if (given.contains("--mode") || given.contains("--box")) return stated;
  const bool width = given.contains("--width");
  const bool height = given.contains("--height");
  const bool percent = given.contains("--percent");
  if (percent && !width && !height) return ResizeMode::percent;
  if (height && !width && !percent) return ResizeMode::height;
  if (width && height && !percent) return ResizeMode::fit;
  // A width alone ends up here, and so does percent together with a width or height, which points
  // to no single mode.
  return stated;
}

const OptionRow* rowNamed(std::string_view name) {
  const std::span<const OptionRow> rows = optionRows();
  const auto row = std::find_if(rows.begin(), rows.end(), [&](const OptionRow& option) {
    return option.flag == name || (!option.shortFlag.empty() && option.shortFlag == name);
  });
  return row == rows.end() ? nullptr : &*row;
}

}  // namespace

std::variant<Invocation, UsageError> parseArguments(std::span<const std::string> arguments) {
  Invocation invocation;
  Options& options = invocation.options;
  bool onlyFiles = false;
  // Holds the rows' long flags, so -r and --recursive count as the same option.
  std::set<std::string_view> given;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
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
    // Without an equals sign this is the whole argument. Short options are not split or combined:
    // "-rn" is looked up as one name.
    const std::string name = argument.substr(0, equals);
    const OptionRow* row = rowNamed(name);
    if (row == nullptr || (row->valueName.empty() && equals != std::string::npos))
      return UsageError{"unknown option '" + name + "'"};
    // Returns at once, so --help works without input files and nothing after it is checked.
    if (row->request != Request::run) return Invocation{row->request, options};
    std::string value;
    if (row->valueName.empty()) {
      // a switch
    } else if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next argument is the value even if it starts with a dash, which is how "--files-from
      // -" works.
      value = arguments[++i];
    } else {
      return UsageError{"option '" + name + "' needs a value"};
    }
    if (const std::optional<std::string> refused = row->apply(options, value))
      return UsageError{refused->empty() ? "invalid value '" + value + "' for " + row->flag : *refused};
    given.insert(row->flag);
  }
  options.resize.mode = impliedMode(given, options.resize.mode);
  if (const std::optional<std::string> unpaired = settledSizes(options.resize)) return UsageError{*unpaired};
  if (options.listSeparator == ListSeparator::nul && options.filesFrom.empty())
    return UsageError{"--null needs --files-from"};
  if (options.files.empty() && options.filesFrom.empty()) return UsageError{"no input files"};
  return invocation;
}

}  // namespace photo_scaler::cli
