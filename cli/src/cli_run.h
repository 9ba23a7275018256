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
  bool showProgress = false;                // a live "[3/32] name.jpg" line on err, which is a terminal
  bool outIsTerminal = false;               // names in text lines are shown with control bytes escaped
  // Polled while a run is busy: the signal that asks it to stop (SIGINT, SIGTERM, SIGHUP), or 0.
  std::function<int()> stopSignal = [] { return 0; };
};

inline constexpr int kExitOk = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitSignalBase = 128;  // plus the signal that stopped the run: 130 for Ctrl-C

// The whole tool: parses the arguments (after the program name), runs the batch and prints one
// line per file as soon as it and every file before it are done, then a summary on err. Returns the
// exit status.
int runCli(std::span<const std::string> arguments, Terminal& terminal);

}  // namespace photo_scaler::cli
