#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <map>
#include <string>
#include <vector>

namespace imaging::testing_tools {

// Whether a program is installed (searched in PATH, or an absolute path).
bool toolAvailable(const std::string& program);

// Runs a shell command and returns what it printed on stdout, or nothing when it failed.
std::optional<std::string> runTool(const std::string& command);

// Runs a Python snippet with the system interpreter and Pillow; argv[1] is the given file.
// Nothing when the interpreter or Pillow is missing or the snippet failed.
std::optional<std::string> runPillow(const std::string& script, const std::filesystem::path& file);

bool pillowAvailable();

// ImageMagick's rendering of a file as an 8-bit PNG: `convert <reader><file> -depth 8 PNG:-`, where
// reader is empty or the options and prefix of one of its raw readers. Nothing when convert failed.
std::optional<std::vector<std::uint8_t>> renderWithImageMagick(const std::filesystem::path& file,
                                                               const std::string& reader = "");

// What Pillow makes of an image file: every frame composited and converted to RGBA.
struct PillowView {
  std::string format, mode;
  int width = 0, height = 0, frames = 0;
  std::string loop;                    // "-" when the file has none
  std::vector<std::string> durations;  // per frame, as Pillow prints them
  std::vector<std::string> pixels;     // per frame, RGBA bytes in hex
  std::string iccHash, exifHash;       // SHA-256 in hex of the profile and EXIF Pillow found
  std::string error;                   // set when Pillow could not read the file
};

// One Pillow run for all the files; keyed by the path as given.
std::map<std::string, PillowView> readWithPillow(const std::vector<std::filesystem::path>& files);
PillowView readWithPillow(const std::filesystem::path& file);

std::string sha256Hex(const std::vector<std::uint8_t>& bytes);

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
