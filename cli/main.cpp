#include <csignal>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli_run.h"

namespace {

volatile std::sig_atomic_t interruptRequested = 0;

extern "C" void onInterrupt(int) { interruptRequested = 1; }

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // Ctrl-C finishes the file in hand and reports what was done; a second one ends at once.
  std::signal(SIGINT, onInterrupt);
  photo_scaler::cli::Terminal terminal{std::cin, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1, [] {
                                         if (interruptRequested) std::signal(SIGINT, SIG_DFL);
                                         return interruptRequested != 0;
                                       }};
  try {
    return photo_scaler::cli::runCli(arguments, terminal);
  } catch (const std::exception& error) {
    std::cerr << "photo_scaler_cli: " << error.what() << '\n';
    return photo_scaler::cli::kExitSomeFailed;
  }
}
