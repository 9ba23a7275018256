#pragma once

#include <functional>
#include <iosfwd>
#include <span>
#include <string>

namespace photo_scaler::cli {

// What the command line tool needs from its surroundings.
struct Terminal {
  std::istream& in;  // where --files-from - reads
  std::ostream& out;
  std::ostream& err;
  bool showProgress = false;                // a live "[3/32] name.jpg" line on err
  std::function<bool()> interrupted = [] { return false; };  // polled while a run is busy
};

inline constexpr int kExitOk = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;

// The whole tool: parses the arguments (after the program name), runs the batch and prints one
// line per file. Returns the exit status.
int runCli(std::span<const std::string> arguments, Terminal& terminal);

}  // namespace photo_scaler::cli
