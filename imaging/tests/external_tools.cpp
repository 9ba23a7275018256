/*
 * Lets tests compare results with outside programs by running shell commands and collecting their
 * standard output. Every command ends in runTool, and a failure comes back as an empty optional,
 * which some callers here flatten to an empty string. File names and scripts pass through quoted
 * first, so the shell sees each as one word. The Pillow script prints a line-based dump that
 * readWithPillow parses in the same order, so the two must change together.
 */
#include "external_tools.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "testing/testdata.h"

namespace imaging::testing_tools {

namespace {

const char* const kPython = "/usr/bin/python3";

// Inside single quotes the shell leaves everything alone, newlines included, so a whole script
// fits in one argument. A quote in the text closes the string, adds an escaped quote and reopens
// it: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

bool toolAvailable(const std::string& program) {
  return runTool("command -v " + quoted(program) + " >/dev/null 2>&1 && echo yes").value_or("") == "yes\n";
}

// Output is gathered by length, so binary data such as a PNG with zero bytes survives. A nonzero
// exit status discards whatever was printed; success without output gives an empty string, not
// nullopt.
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

std::optional<std::vector<std::uint8_t>> renderWithImageMagick(const std::filesystem::path& file,
                                                               const std::string& reader) {
  // The reader stays unquoted because it may hold several options, and it touches the file name so
  // that a prefix such as rgb: applies to it.
  const std::optional<std::string> png = runTool("convert " + reader + quoted(file.string()) + " -depth 8 PNG:-");
  if (!png) return std::nullopt;
  return std::vector<std::uint8_t>(png->begin(), png->end());
}

namespace {

// Per file: a header line, one line per frame with its duration and pixels, then two hash lines.
const char* const kPillowDump = R"(import sys, hashlib
for path in sys.argv[1:]:
    try:
        im = Image.open(path)
        n = getattr(im, 'n_frames', 1)
        frames = []
        for i in range(n):
            im.seek(i)
            frames.append('%s %s' % (im.info.get('duration', '-'), im.convert('RGBA').tobytes().hex()))
        print('FILE', path)
        print(im.format, im.mode, im.size[0], im.size[1], n, im.info.get('loop', '-'))
        print('\n'.join(frames))
        print(hashlib.sha256(im.info.get('icc_profile') or b'').hexdigest())
        print(hashlib.sha256(im.info.get('exif') or b'').hexdigest())
    except Exception as error:
        print('FILE', path)
        print('ERROR', type(error).__name__)
)";

}  // namespace

std::map<std::string, PillowView> readWithPillow(const std::vector<std::filesystem::path>& files) {
  std::string command = std::string(kPython) + " -c " + quoted(std::string("from PIL import Image\n") + kPillowDump);
  // Appended, not `" " + text`: g++ 12 at -O3 reports a false overlapping copy for that form.
  for (const auto& file : files) command.append(" ").append(quoted(file.string()));
  std::istringstream out(runTool(command).value_or(""));
  std::map<std::string, PillowView> views;
  std::string line;
  while (std::getline(out, line)) {
    if (line.rfind("FILE ", 0) != 0) continue;
    // Paths should be distinct: a repeated one would append its frames to the same view twice.
    PillowView& view = views[line.substr(5)];
    std::getline(out, line);
    if (line.rfind("ERROR", 0) == 0) {
      view.error = line;
      continue;
    }
    std::istringstream header(line);
    header >> view.format >> view.mode >> view.width >> view.height >> view.frames >> view.loop;
    for (int i = 0; i < view.frames && std::getline(out, line); ++i) {
      view.durations.push_back(line.substr(0, line.find(' ')));
      view.pixels.push_back(line.substr(line.find(' ') + 1));
    }
    // A file without a profile or EXIF still gets a hash here, that of empty input.
    std::getline(out, view.iccHash);
    std::getline(out, view.exifHash);
  }
  return views;
}

PillowView readWithPillow(const std::filesystem::path& file) {
  auto views = readWithPillow(std::vector<std::filesystem::path>{file});
  // If the whole run failed, this creates a default view with zero frames and an empty error.
  return views[file.string()];
}

std::string sha256Hex(const std::vector<std::uint8_t>& bytes) {
  testing_support::TempDir dir;
  testing_support::writeBytes(dir / "blob", bytes);
  return runTool("sha256sum " + quoted((dir / "blob").string())).value_or("").substr(0, 64);
}

}  // namespace imaging::testing_tools
