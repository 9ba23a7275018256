#include "external_tools.h"

#include <cstdio>
#include <fstream>

namespace imaging::testing_tools {

namespace {

const char* const kPython = "/usr/bin/python3";

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

bool toolAvailable(const std::string& program) {
  return runTool("command -v " + quoted(program) + " >/dev/null 2>&1 && echo yes").value_or("") == "yes\n";
}

std::optional<std::string> runTool(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  char buffer[4096];
  std::size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, read);
  if (pclose(pipe) != 0) return std::nullopt;
  return output;
}

std::optional<std::string> runPillow(const std::string& script, const std::filesystem::path& file) {
  return runTool(std::string(kPython) + " -c " + quoted("from PIL import Image\n" + script) + " " + quoted(file.string()));
}

bool pillowAvailable() {
  static const bool available = toolAvailable(kPython) && runPillow("print('ok')", "-").value_or("") == "ok\n";
  return available;
}

}  // namespace imaging::testing_tools
