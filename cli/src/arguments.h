#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "logic/folder_walk.h"
#include "logic/models.h"

namespace photo_scaler::cli {

// How the paths of a --files-from list are separated.
enum class ListSeparator { newline, nul };

// The desktop program's defaults; numbers are limited to its ranges when parsed.
struct Options {
  ResizeOptions resize = {};
  bool json = false;
  std::vector<std::string> files = {};
  bool recursive = false;  // folders among the files are walked
  EarlierOutputs earlierOutputs = EarlierOutputs::skip;
  std::string filesFrom = {};  // a list of more paths, "-" for standard input; empty for none
  ListSeparator listSeparator = ListSeparator::newline;
  friend bool operator==(const Options&, const Options&) = default;
};

enum class Request { run, help, version };

struct Invocation {
  Request request = Request::run;
  Options options;
};

// What was wrong with the command line, in one line: "unknown option '--foo'".
struct UsageError {
  std::string message;
};

// One option as parsing, --help and the manual page know it.
struct OptionRow {
  std::string flag;       // "--width"
  std::string shortFlag;  // "-r", or empty
  std::string valueName;  // "N", or empty for a switch
  std::string help;       // one paragraph
  Request request = Request::run;
  // Takes the value (empty for a switch): nothing when taken, else why not, an empty text for
  // "invalid value '…' for --flag".
  std::function<std::optional<std::string>(Options&, const std::string&)> apply;
};

// Every option, in the order the help lists them.
std::span<const OptionRow> optionRows();

// A titled paragraph after the options, in the help and the manual page alike.
struct HelpSection {
  std::string_view title;
  std::string_view text;
};
std::span<const HelpSection> helpSections();

// The arguments after the program name.
std::variant<Invocation, UsageError> parseArguments(std::span<const std::string> arguments);

std::string usageText();

// The same as a manual page in troff's man macros.
std::string manPage(std::string_view version);

}  // namespace photo_scaler::cli
