#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace imaging::testing_tools {

// Whether a program is installed (searched in PATH, or an absolute path).
bool toolAvailable(const std::string& program);

// Runs a shell command and returns what it printed on stdout, or nothing when it failed.
std::optional<std::string> runTool(const std::string& command);

// Runs a Python snippet with the system interpreter and Pillow; argv[1] is the given file.
// Nothing when the interpreter or Pillow is missing or the snippet failed.
std::optional<std::string> runPillow(const std::string& script, const std::filesystem::path& file);

bool pillowAvailable();

}  // namespace imaging::testing_tools

#define REQUIRE_TOOL(program)                                                          \
  do {                                                                                 \
    if (!::imaging::testing_tools::toolAvailable(program))                             \
      GTEST_SKIP() << program << " is not installed (scripts/setup.sh installs it)"; \
  } while (0)

#define REQUIRE_PILLOW()                                                                          \
  do {                                                                                            \
    if (!::imaging::testing_tools::pillowAvailable())                                             \
      GTEST_SKIP() << "Pillow for /usr/bin/python3 is not installed (package python3-pil)"; \
  } while (0)
