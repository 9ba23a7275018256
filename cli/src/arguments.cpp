#include "arguments.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace photo_scaler::cli {
namespace {

// A whole decimal number, limited to [lowest, highest]; digits beyond the range of int64 are
// limited the same way rather than refused.
std::optional<std::int64_t> limitedNumber(std::string_view text, OptionLimit limit) {
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::int64_t value = 0;
  if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc())
    value = std::numeric_limits<std::int64_t>::max();
  if (negative) value = -value;
  return std::clamp(value, limit.lowest, limit.highest);
}

std::optional<ResizeMode> modeNamed(std::string_view name) {
  for (ResizeMode mode : kResizeModes)
    if (resizeModeName(mode) == name) return mode;
  return std::nullopt;
}

std::string invalidValue(std::string_view value, std::string_view option) {
  return "invalid value '" + std::string(value) + "' for " + std::string(option);
}

struct FlagOption {
  std::string_view name;
  void (*set)(Options& options);
};

constexpr FlagOption kFlagOptions[] = {
    {"--json", [](Options& options) { options.json = true; }},
    {"--recursive", [](Options& options) { options.recursive = true; }},
    {"-r", [](Options& options) { options.recursive = true; }},
    {"--include-outputs", [](Options& options) { options.earlierOutputs = EarlierOutputs::include; }},
};

}  // namespace

std::variant<Invocation, UsageError> parseArguments(std::span<const std::string> arguments) {
  Invocation invocation;
  Options& options = invocation.options;
  bool onlyFiles = false;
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
    if (argument == "--help" || argument == "-h") return Invocation{Request::help, options};
    if (argument == "--version") return Invocation{Request::version, options};
    const auto flag = std::find_if(std::begin(kFlagOptions), std::end(kFlagOptions),
                                   [&](const FlagOption& option) { return option.name == argument; });
    if (flag != std::end(kFlagOptions)) {
      flag->set(options);
      continue;
    }

    // "--name value" or "--name=value"
    const auto equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const bool takesValue =
        name == "--mode" || std::any_of(kNumberFields.begin(), kNumberFields.end(),
                                        [&](const NumberField& number) { return number.spec.flag == name; });
    if (!takesValue) return UsageError{"unknown option '" + name + "'"};
    std::string value;
    if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      return UsageError{"option '" + name + "' needs a value"};
    }

    if (name == "--mode") {
      const std::optional<ResizeMode> mode = modeNamed(value);
      if (!mode) return UsageError{invalidValue(value, name)};
      options.resize.mode = *mode;
      continue;
    }
    for (const NumberField& number : kNumberFields) {
      if (number.spec.flag != name) continue;
      const std::optional<std::int64_t> parsed = limitedNumber(value, number.spec.limit);
      if (!parsed) return UsageError{invalidValue(value, name)};
      options.resize.*number.field = *parsed;
    }
  }
  if (options.files.empty()) return UsageError{"no input files"};
  return invocation;
}

std::string usageText() {
  std::string text =
      "usage: photo_scaler_cli [--mode width|height|fit|percent] [--width N] [--height N]\n"
      "                        [--percent N] [--quality N] [--json] [-r] [--include-outputs]\n"
      "                        FILE|FOLDER...\n"
      "\n"
      "Resizes each FILE with cubic interpolation and writes the result next to it as\n"
      "name_WxH.ext (name_WxH (2).ext and so on when that is taken); originals are never touched.\n"
      "\n"
      "  --mode MODE    width: to --width, keeping the aspect (default)\n"
      "                 height: to --height, keeping the aspect\n"
      "                 fit: shrink into --width by --height; never enlarges\n"
      "                 percent: scale both sides by --percent\n";
  constexpr std::size_t kDescriptionColumn = 17;
  for (const NumberField& number : kNumberFields) {
    const NumberOptionSpec& spec = number.spec;
    std::string line = "  " + std::string(spec.flag) + " N";
    line.resize(kDescriptionColumn, ' ');
    text += line + std::string(spec.what) + ", " + std::to_string(spec.limit.lowest) + "-" +
            std::to_string(spec.limit.highest) + " (default " + std::to_string(spec.limit.fallback) + ")" +
            std::string(spec.note) + "\n";
  }
  return text +
         "  --json         one JSON object per file instead of a text line\n"
         "  -r, --recursive\n"
         "                 walk each FOLDER and its sub-folders (not links to folders) for images\n"
         "                 of a readable format, by extension, in sorted order; without it a\n"
         "                 FOLDER is an error. Earlier outputs of this tool are passed over and\n"
         "                 named at the end: name_WxH.ext or name_WxH (n).ext with a name.* image\n"
         "                 beside it and a header that says WxH. A FILE named is always resized.\n"
         "  --include-outputs\n"
         "                 take earlier outputs in a walk as well\n"
         "  --help         show this text\n"
         "  --version      show the version\n"
         "\n"
         "Values outside their range are limited to it. The output format follows the file name:\n"
         ".jpg/.jpeg/.jpe JPEG, .webp lossless WebP, .bmp BMP, .heic/.heif HEIC and .avif AVIF\n"
         "(at the quality), anything else PNG.\n"
         "Exit status: 0 when no file failed, 1 when any failed, 2 for a usage error.\n";
}

}  // namespace photo_scaler::cli
