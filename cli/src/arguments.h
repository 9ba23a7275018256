#pragma once

#include <span>
#include <string>
#include <variant>
#include <vector>

#include "logic/folder_walk.h"
#include "logic/models.h"

namespace photo_scaler::cli {

// The desktop program's defaults; numbers are limited to its ranges when parsed.
struct Options {
  ResizeOptions resize;
  bool json = false;
  std::vector<std::string> files;
  bool recursive = false;  // folders among the files are walked
  EarlierOutputs earlierOutputs = EarlierOutputs::skip;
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

// The arguments after the program name.
std::variant<Invocation, UsageError> parseArguments(std::span<const std::string> arguments);

std::string usageText();

}  // namespace photo_scaler::cli
