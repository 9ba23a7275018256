#include <csignal>
#include <cstddef>
#include <exception>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "console_and_arguments.h"
#else
#include <unistd.h>
#endif

#include "cli_run.h"

namespace {

// Ctrl-C, and on POSIX the signals with which timeout, systemd and a closing terminal end a job.
#ifdef _WIN32
constexpr int kStopSignals[] = {SIGINT};
#else
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
#endif

volatile std::sig_atomic_t stopSignal = 0;
// A signal ignored when the tool started (SIGHUP under nohup) stays ignored.
volatile std::sig_atomic_t handled[std::size(kStopSignals)] = {};

// The first signal lets the files in hand finish and be reported; any second one ends the process
// at once, as the signal's own action does. An output is named only once complete, so none is left
// half written.
extern "C" void onStopSignal(int signal) {
  stopSignal = signal;
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
    if (handled[i]) std::signal(kStopSignals[i], SIG_DFL);
}

void handleStopSignals() {
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    handled[i] = 1;
    if (std::signal(kStopSignals[i], onStopSignal) == SIG_IGN) {
      handled[i] = 0;
      std::signal(kStopSignals[i], SIG_IGN);
    }
  }
}

#ifdef _WIN32
// Names and messages are UTF-8; the console shows them as such, and draws the progress line's
// escape sequences, only when told so. The console's code page is put back on the way out, since
// it belongs to the console, not to this process.
class Utf8Console {
 public:
  Utf8Console() : outputCodePage_(GetConsoleOutputCP()) {
    SetConsoleOutputCP(CP_UTF8);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(err, &mode)) SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    // A --null list holds bytes that text mode would take for the end of the input (Ctrl-Z).
    _setmode(_fileno(stdin), _O_BINARY);
  }
  ~Utf8Console() {
    if (outputCodePage_ != 0) SetConsoleOutputCP(outputCodePage_);
  }
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;

 private:
  UINT outputCodePage_;
};
#endif

}  // namespace

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
  // argv is in the ANSI code page, which cannot hold every name; the command line is UTF-16.
  const std::vector<std::string> arguments = host::EntrypointArguments();
  const Utf8Console console;
  const bool errIsTerminal = _isatty(_fileno(stderr)) != 0;
  const bool outIsTerminal = _isatty(_fileno(stdout)) != 0;
#else
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const bool errIsTerminal = ::isatty(STDERR_FILENO) == 1;
  const bool outIsTerminal = ::isatty(STDOUT_FILENO) == 1;
#endif
  handleStopSignals();
  photo_scaler::cli::Terminal terminal{.in = std::cin,
                                       .out = std::cout,
                                       .err = std::cerr,
                                       .showProgress = errIsTerminal,
                                       .outIsTerminal = outIsTerminal,
                                       .stopSignal = [] { return static_cast<int>(stopSignal); }};
  try {
    return photo_scaler::cli::runCli(arguments, terminal);
  } catch (const std::exception& error) {
    std::cerr << "photo_scaler_cli: " << error.what() << '\n';
    return photo_scaler::cli::kExitSomeFailed;
  }
}
