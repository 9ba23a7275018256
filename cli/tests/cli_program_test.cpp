// The built program over real files in temporary folders, started the way a shell or a script
// starts it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gif_lib.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "arguments.h"
#include "imaging/codec.h"
#include "imaging/encode.h"
#include "imaging/image.h"
#include "logic/conversion.h"
#include "logic/outcome_text.h"
#include "testing/damaged_jpeg.h"
#include "testing/testdata.h"

extern char** environ;

namespace photo_scaler::cli {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing_support::readBytes;
using testing_support::TempDir;
using testing_support::writeBytes;

struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

std::string textOf(const fs::path& path) {
  const Bytes bytes = readBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Runs `argv` (the program first) in `folder` with `input` on standard input, without a shell, so
// that any bytes in a name reach the program as they are.
Ran runIn(const fs::path& folder, const std::vector<std::string>& argv, const std::string& input = "") {
  TempDir streams;
  writeBytes(streams / "in", Bytes(input.begin(), input.end()));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string in = (streams / "in").string(), out = (streams / "out").string(), err = (streams / "err").string();
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The child changes folder before it runs; the parent's stays as it is.
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  std::vector<char*> args;
  for (const std::string& argument : argv) args.push_back(const_cast<char*>(argument.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  fs::current_path(before);
  posix_spawn_file_actions_destroy(&actions);
  Ran ran;
  if (spawned != 0) return ran;
  int status = 0;
  waitpid(pid, &status, 0);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ran.out = textOf(streams / "out");
  ran.err = textOf(streams / "err");
  return ran;
}

Ran runCliIn(const fs::path& folder, std::vector<std::string> arguments, const std::string& input = "") {
  arguments.insert(arguments.begin(), PHOTO_SCALER_CLI_PATH);
  return runIn(folder, arguments, input);
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

imaging::Image patterned(int width, int height) {
  imaging::Image image;
  imaging::Frame frame = imaging::Frame::allocate(width, height, imaging::PixelFormat::Rgb8);
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = static_cast<std::uint8_t>(i * 7);
  image.frames.push_back(std::move(frame));
  return image;
}

Bytes pngOf(int width, int height) { return imaging::encodePng(patterned(width, height)); }
Bytes jpegOf(int width, int height) { return imaging::encodeJpeg(patterned(width, height), 90); }

int appendToBytes(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<Bytes*>(gif->UserData)->insert(static_cast<Bytes*>(gif->UserData)->end(), data, data + length);
  return length;
}

// An animation of `frames` full-screen frames, each one colour of a four-entry palette.
Bytes animatedGif(int width, int height, int frames) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, appendToBytes, &error);
  const GifColorType colors[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* palette = GifMakeMapObject(4, colors);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, width, height, 2, 0, palette);
  std::vector<GifPixelType> row(static_cast<std::size_t>(width));
  for (int frame = 0; frame < frames; ++frame) {
    // A delay of 10 ms units makes it an animation rather than a stack of layers.
    const GifByteType control[4] = {0, 10, 0, 0};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    std::fill(row.begin(), row.end(), static_cast<GifPixelType>(1 + frame % 3));
    for (int y = 0; y < height; ++y) EGifPutLine(gif, row.data(), width);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(palette);
  return out;
}

// Every file below `folder`, relative to it, with its bytes.
std::map<std::string, Bytes> filesBelow(const fs::path& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[entry.path().lexically_relative(folder).string()] = readBytes(entry.path());
  return files;
}

class CliProgram : public testing::Test {
 protected:
  fs::path at(const std::string& relative) const { return folder.path() / relative; }
  void write(const std::string& relative, const Bytes& bytes) const {
    fs::create_directories(at(relative).parent_path());
    writeBytes(at(relative), bytes);
  }
  Ran run(std::vector<std::string> arguments, const std::string& input = "") const {
    return runCliIn(folder.path(), std::move(arguments), input);
  }
  TempDir folder;
};

// Run twice over a nested tree, as a script would: the second run passes over the first run's
// outputs and names them, and a look-alike original is resized both times.
TEST_F(CliProgram, ASecondWalkPassesOverTheFirstRunsOutputsButNotALookAlike) {
  write("pics/a.png", pngOf(40, 40));
  write("pics/deep/er/b.jpg", jpegOf(60, 30));
  write("pics/Elephants_3840x2160.png", pngOf(64, 36));
  for (int round = 1; round <= 2; ++round) {
    const Ran ran = run({"--json", "--width", "20", "-r", "pics"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    std::vector<std::string> paths;
    for (const std::string& line : linesOf(ran.out)) paths.push_back(nlohmann::json::parse(line)["path"]);
    EXPECT_EQ(paths, (std::vector<std::string>{"pics/Elephants_3840x2160.png", "pics/a.png", "pics/deep/er/b.jpg"}))
        << "round " << round;
    if (round == 1) {
      EXPECT_EQ(ran.err, "photo_scaler_cli: 3 resized, 0 kept, 0 failed\n");
    } else {
      EXPECT_EQ(ran.err, "photo_scaler_cli: passed over 3 earlier outputs of this tool (--include-outputs takes them):\n"
                         "  pics/Elephants_3840x2160_20x11.png\n  pics/a_20x20.png\n  pics/deep/er/b_20x10.jpg\n"
                         "photo_scaler_cli: 3 resized, 0 kept, 0 failed\n");
    }
  }
  EXPECT_TRUE(fs::exists(at("pics/a_20x20 (2).png")));
  EXPECT_TRUE(fs::exists(at("pics/deep/er/b_20x10 (2).jpg")));
  EXPECT_FALSE(fs::exists(at("pics/a_20x20_20x20.png")));
}

// Walked sub-folders are mirrored, a name taken in the output folder moves on to a counter, the
// output folder inside the tree is not walked, and nothing is written beside the originals.
TEST_F(CliProgram, AnOutputFolderMirrorsTheWalkAndOverwritesNothing) {
  write("pics/a.png", pngOf(40, 40));
  write("pics/sub/b.PNG", pngOf(80, 40));
  write("pics/sub/deep/c.jpg", jpegOf(20, 10));  // already at its size: placed in the folder as it is
  write("pics/small/a_20x20.png", {'t', 'a', 'k', 'e', 'n'});
  const std::map<std::string, Bytes> originals = filesBelow(at("pics"));

  const Ran first = run({"--width", "20", "-r", "--output-dir", "pics/small", "pics"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(linesOf(first.out).size(), 3u) << first.out;
  std::map<std::string, Bytes> expected = originals;
  const std::map<std::string, Bytes> after = filesBelow(at("pics"));
  for (const char* name : {"small/a_20x20 (2).png", "small/sub/b_20x10.png", "small/sub/deep/c_20x10.jpg"}) {
    ASSERT_TRUE(after.contains(name)) << name;
    expected[name] = after.at(name);
  }
  EXPECT_EQ(after, expected);
  EXPECT_EQ(after.at("small/sub/deep/c_20x10.jpg"), originals.at("sub/deep/c.jpg"));
  EXPECT_EQ(imaging::probeSize(after.at("small/sub/b_20x10.png")), (imaging::Size{20, 10}));

  const Ran second = run({"--width", "20", "-r", "--output-dir", "pics/small", "pics"});
  EXPECT_EQ(linesOf(second.out).size(), 3u) << second.out;
  EXPECT_TRUE(fs::exists(at("pics/small/a_20x20 (3).png")));
  EXPECT_TRUE(fs::exists(at("pics/small/sub/deep/c_20x10 (2).jpg")));
  EXPECT_FALSE(fs::exists(at("pics/small/small")));
}

// Files named one by one land side by side; a dry run names what the run then writes, the second
// of two equal names included.
TEST_F(CliProgram, FilesNamedGoStraightIntoTheOutputFolder) {
  write("a/x.png", pngOf(40, 40));
  write("b/x.png", pngOf(40, 40));
  std::vector<std::vector<std::string>> outputs;
  for (const char* writeMode : {"--dry-run", "--json"}) {
    const Ran ran = run({writeMode, "--json", "--width", "10", "--output-dir", "out/new", "a/x.png", "b/x.png"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    outputs.emplace_back();
    for (const std::string& line : linesOf(ran.out)) outputs.back().push_back(nlohmann::json::parse(line)["output"]);
  }
  EXPECT_EQ(outputs[0], (std::vector<std::string>{"out/new/x_10x10.png", "out/new/x_10x10 (2).png"}));
  EXPECT_EQ(outputs[1], outputs[0]);
  EXPECT_TRUE(fs::exists(at("out/new/x_10x10.png")));
  EXPECT_TRUE(fs::exists(at("out/new/x_10x10 (2).png")));
}

// A run cut short is resumed with --skip-existing: only what is missing is written, an output
// deleted under its own name, and one whose name holds something else (emptied by a full disk, or a
// picture of another size, which is not ours to overwrite) beside it with a counter. A dry run says
// so beforehand; without the flag every file is written again.
TEST_F(CliProgram, SkipExistingWritesOnlyWhatIsMissing) {
  write("pics/a.png", pngOf(40, 40));
  write("pics/b.jpg", jpegOf(60, 30));
  write("pics/d.gif", animatedGif(40, 8, 3));  // a format whose size only decoding tells
  write("pics/e.png", pngOf(20, 60));
  write("pics/sub/c.png", pngOf(80, 20));
  const std::vector<std::string> options = {"--json",       "--width", "20", "--format", "webp",
                                            "--output-dir", "out",     "-r", "pics"};
  const Ran first = run(options);
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_TRUE(fs::remove(at("out/a_20x20.webp")));
  fs::resize_file(at("out/sub/c_20x5.webp"), 0);
  write("out/e_20x60.webp", pngOf(10, 30));
  const std::map<std::string, Bytes> before = filesBelow(folder.path());

  struct Expected {
    const char* path;
    bool skipped;
    const char* output;
    imaging::Size size;
  };
  const Expected expected[] = {
      {"pics/a.png", false, "out/a_20x20.webp", {20, 20}},
      {"pics/b.jpg", true, "out/b_20x10.webp", {20, 10}},
      {"pics/d.gif", true, "out/d_20x4.webp", {20, 4}},
      {"pics/e.png", false, "out/e_20x60 (2).webp", {20, 60}},
      {"pics/sub/c.png", false, "out/sub/c_20x5 (2).webp", {20, 5}},
  };
  std::vector<std::string> resume = options;
  resume.push_back("--skip-existing");
  for (const char* writeMode : {"--dry-run", "--skip-existing"}) {
    SCOPED_TRACE(writeMode);
    std::vector<std::string> arguments = resume;
    arguments.push_back(writeMode);
    const Ran ran = run(arguments);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "photo_scaler_cli: 3 resized, 0 kept, 2 skipped, 0 failed\n");
    const std::vector<std::string> lines = linesOf(ran.out);
    ASSERT_EQ(lines.size(), std::size(expected)) << ran.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const auto line = nlohmann::json::parse(lines[i]);
      EXPECT_EQ(line["path"], expected[i].path);
      EXPECT_EQ(line["ok"], true) << lines[i];
      EXPECT_EQ(line["skipped"], expected[i].skipped) << lines[i];
      EXPECT_EQ(line["output"], expected[i].output) << lines[i];
    }
    if (std::string(writeMode) == "--dry-run") {
      EXPECT_EQ(filesBelow(folder.path()), before);
      continue;
    }
    EXPECT_EQ(nlohmann::json::parse(lines[1])["newBytes"], fs::file_size(at("out/b_20x10.webp")));
    std::map<std::string, Bytes> after = filesBelow(folder.path());
    for (const Expected& file : expected) {
      if (file.skipped) continue;
      EXPECT_EQ(imaging::probeSize(after.at(file.output)), file.size) << file.output;
      after.erase(file.output);
    }
    EXPECT_EQ(after, before);
  }

  const Ran again = run(options);
  EXPECT_EQ(again.err, "photo_scaler_cli: 5 resized, 0 kept, 0 failed\n");
  EXPECT_TRUE(fs::exists(at("out/b_20x10 (2).webp")));
}

struct FormatCase {
  const char* format;
  const char* extension;
  std::vector<std::uint8_t> signature;
  bool keepsAnimation;
};

// Every format from a still JPEG and from an animated GIF, at a new size and at the source's own.
TEST_F(CliProgram, EveryFormatIsWrittenUnderItsExtensionAndKeepsAnimationWhereItCan) {
  write("in/photo.JPG", jpegOf(40, 30));
  write("in/moving.gif", animatedGif(16, 8, 3));
  ASSERT_EQ(imaging::decodeAny(readBytes(at("in/moving.gif")))->frames.size(), 3u);
  const FormatCase cases[] = {
      {"jpeg", ".jpg", {0xff, 0xd8, 0xff}, false},
      {"png", ".png", {0x89, 'P', 'N', 'G'}, true},
      {"webp", ".webp", {'R', 'I', 'F', 'F'}, true},
      {"bmp", ".bmp", {'B', 'M'}, false},
      {"heic", ".heic", {0, 0, 0}, false},  // a box size, then "ftyp"
      {"avif", ".avif", {0, 0, 0}, false},
  };
  for (const FormatCase& c : cases) {
    for (const char* percent : {"50", "100"}) {
      const std::string out = std::string("out-") + c.format + "-" + percent;
      const Ran ran = run({"--format", c.format, "--mode", "percent", "--percent", percent, "--output-dir", out,
                           "in/photo.JPG", "in/moving.gif"});
      ASSERT_EQ(ran.status, 0) << c.format << ": " << ran.err;
      const bool half = std::string(percent) == "50";
      const std::string photo = out + "/photo_" + (half ? "20x15" : "40x30") + c.extension;
      const std::string moving = out + "/moving_" + (half ? "8x4" : "16x8") + c.extension;
      ASSERT_TRUE(fs::exists(at(photo)) && fs::exists(at(moving))) << ran.out;
      for (const std::string& name : {photo, moving}) {
        const Bytes bytes = readBytes(at(name));
        EXPECT_TRUE(std::equal(c.signature.begin(), c.signature.end(), bytes.begin())) << name;
      }
      const auto animation = imaging::decodeAny(readBytes(at(moving)));
      ASSERT_TRUE(animation) << moving;
      EXPECT_EQ(animation->frames.size(), c.keepsAnimation ? 3u : 1u) << moving;
      EXPECT_EQ(imaging::decodeAny(readBytes(at(photo)))->frames.size(), 1u);
    }
  }
}

TEST_F(CliProgram, AFormatAloneWritesBesideTheInputEvenAtItsSize) {
  write("a.png", pngOf(40, 40));
  const Ran ran = run({"--format", "webp", "--mode", "fit", "--width", "100", "--height", "100", "a.png"});
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_TRUE(ran.out.starts_with("a.png: 40×40 → 40×40 · ")) << ran.out;
  EXPECT_EQ(imaging::probeSize(readBytes(at("a_40x40.webp"))), (imaging::Size{40, 40}));
  // Without a format or a folder, a file at its size still gets nothing written.
  const Ran kept = run({"--mode", "fit", "--width", "100", "--height", "100", "a.png"});
  EXPECT_EQ(kept.out, "a.png: 40×40 · already fits — kept\n");
  EXPECT_FALSE(fs::exists(at("a_40x40.png")));
}

// Names with spaces and new lines survive a NUL-separated list from standard input and a
// line-separated one from a file.
TEST_F(CliProgram, ReadsPathListsSeparatedByNulOrByLines) {
  const std::vector<std::string> names = {"with space.png", "new\nline.png", "sub dir/tab\there.png"};
  std::string nulList;
  for (const std::string& name : names) {
    write(name, pngOf(30, 30));
    nulList += name + '\0';
  }
  const Ran nul = run({"--json", "--width", "10", "--files-from", "-", "--null"}, nulList);
  ASSERT_EQ(nul.status, 0) << nul.err;
  std::vector<std::string> outputs;
  for (const std::string& line : linesOf(nul.out)) outputs.push_back(nlohmann::json::parse(line)["output"]);
  EXPECT_EQ(outputs, (std::vector<std::string>{"with space_10x10.png", "new\nline_10x10.png", "sub dir/tab\there_10x10.png"}));

  std::ofstream(at("list.txt")) << "with space.png\n\nsub dir/tab\there.png\n";
  const Ran lines = run({"--width", "12", "--files-from", "list.txt", "new\nline.png"});
  ASSERT_EQ(lines.status, 0) << lines.err;
  EXPECT_EQ(linesOf(lines.out).size(), 4u) << lines.out;  // the name with a new line prints on two
  for (const char* name : {"with space_12x12.png", "new\nline_12x12.png", "sub dir/tab\there_12x12.png"})
    EXPECT_TRUE(fs::exists(at(name))) << name;

  const Ran none = run({"--width", "12", "--files-from", "-"}, "");
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.out, "");
}

TEST_F(CliProgram, ADryRunPrintsThePlanAndWritesNothing) {
  write("pics/a.png", pngOf(40, 40));
  write("pics/a_20x20.png", pngOf(20, 20));  // an earlier output: passed over, and its name taken
  write("pics/sub/b.jpg", jpegOf(20, 10));
  const std::map<std::string, Bytes> before = filesBelow(folder.path());
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--dry-run"}, {"-n", "--output-dir", "out", "--format", "bmp"}}) {
    std::vector<std::string> arguments = options;
    for (const char* argument : {"--json", "--width", "20", "-r", "pics"}) arguments.push_back(argument);
    const Ran ran = run(arguments);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(filesBelow(folder.path()), before);
    EXPECT_FALSE(fs::exists(at("out")));
    const auto lines = linesOf(ran.out);
    ASSERT_EQ(lines.size(), 2u) << ran.out;
    const auto a = nlohmann::json::parse(lines[0]);
    const auto b = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(a["newWidth"], 20);
    EXPECT_EQ(a["newBytes"], nullptr);
    if (options.size() == 1) {
      EXPECT_EQ(a["output"], "pics/a_20x20 (2).png");
      EXPECT_EQ(b["unchanged"], true);
      EXPECT_EQ(b["output"], nullptr);
    } else {
      EXPECT_EQ(a["output"], "out/a_20x20.bmp");
      EXPECT_EQ(b["output"], "out/sub/b_20x10.bmp");
    }
  }
  const Ran text = run({"--dry-run", "--width", "20", "pics/a.png"});
  EXPECT_EQ(text.out, "pics/a.png: 40×40 → 20×20 · would write pics/a_20x20 (2).png\n");
  EXPECT_EQ(filesBelow(folder.path()), before);
}

// A well-compressed photo written again at quality 100 would grow: it is kept, is no failure and
// gets nothing written; shrunk to thumbnail size it is written as ever. A dry run encodes nothing,
// so it cannot know.
TEST_F(CliProgram, SkipLargerKeepsAFileWhoseOutputWouldGrow) {
  write("tight.jpg", imaging::encodeJpeg(patterned(200, 150), 40));
  const std::map<std::string, Bytes> before = filesBelow(folder.path());
  const std::vector<std::string> larger = {"--skip-larger", "--quality", "100", "--width", "190", "tight.jpg"};

  std::vector<std::string> json = larger;
  json.push_back("--json");
  const Ran kept = run(json);
  ASSERT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(kept.err, "photo_scaler_cli: 0 resized, 1 kept, 0 failed\n");
  EXPECT_EQ(filesBelow(folder.path()), before);
  const auto line = nlohmann::json::parse(kept.out);
  EXPECT_EQ(line["ok"], true);
  EXPECT_EQ(line["kept"], "larger");
  EXPECT_EQ(line["unchanged"], false);
  EXPECT_EQ(line["output"], nullptr);
  const std::int64_t oldBytes = line["oldBytes"];
  const std::int64_t newBytes = line["newBytes"];
  EXPECT_EQ(oldBytes, static_cast<std::int64_t>(before.at("tight.jpg").size()));
  EXPECT_GT(newBytes, oldBytes);

  const Ran text = run(larger);
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out, "tight.jpg: 200×150 → 190×143 · kept — the new file would be larger (" + formatBytes(oldBytes) +
                          " → " + formatBytes(newBytes) + ")\n");

  std::vector<std::string> dryRun = larger;
  dryRun.push_back("--dry-run");
  EXPECT_EQ(run(dryRun).out, "tight.jpg: 200×150 → 190×143 · would write tight_190x143.jpg\n");
  EXPECT_EQ(filesBelow(folder.path()), before);

  const Ran smaller = run({"--skip-larger", "--width", "50", "tight.jpg"});
  EXPECT_EQ(smaller.status, 0) << smaller.err;
  EXPECT_EQ(smaller.err, "photo_scaler_cli: 1 resized, 0 kept, 0 failed\n");
  EXPECT_TRUE(fs::exists(at("tight_50x38.jpg"))) << smaller.out;
}

// exiftool over `arguments` in `folder`, without a shell; a status of 127 when it is not installed.
Ran exiftool(const fs::path& folder, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"/usr/bin/env", "exiftool"});
  return runIn(folder, arguments);
}

// Metadata that tells who took a photo, with what and where; none of it may reach an output.
// The camera's maker note shows as the [Canon] group while it can be read.
constexpr const char* kPrivateTags[] = {"[GPS]",        "GPSLatitude", " Make ",  " Model ",   "SerialNumber",
                                        "[Canon",       "[XMP",        "Secret place", "[IFD1]", "Thumbnail",
                                        "Orientation"};

// A camera's photo with its maker note, given a position, a serial number, an XMP title, a colour
// profile and a quarter turn, and an animation given EXIF, each written into every format with
// --strip: nothing of the camera or the place is left, the profile is, and the photo stands upright.
// Without --strip the same outputs carry the EXIF, so the inputs do bring it.
TEST_F(CliProgram, StripLeavesNoCameraOrPlaceInAnyFormatButKeepsTheProfileAndTheTurn) {
  REQUIRE_TESTDATA();
  if (exiftool(folder.path(), {"-ver"}).status != 0)
    GTEST_SKIP() << "exiftool is not installed (scripts/setup.sh test installs it)";
  const fs::path root = testing_support::testdataRoot();
  write("in/photo.jpg", readBytes(root / "jpeg" / "flower.jpg"));  // 480 × 360 as stored
  write("in/moving.png", readBytes(root / "apng" / "delay.png"));   // 4 frames of 128 × 64
  const Ran tagged = exiftool(
      folder.path(), {"-q", "-overwrite_original", "-TagsFromFile", (root / "jpeg" / "pil_sample_rgb.jpg").string(),
                      "-ICC_Profile", "-GPSLatitude=48.8583", "-GPSLatitudeRef=N", "-GPSLongitude=2.2945",
                      "-GPSLongitudeRef=E", "-Model=Test Camera", "-SerialNumber=SN-0451",
                      "-XMP-dc:Title=Secret place", "-Orientation#=6", "in/photo.jpg"});
  ASSERT_EQ(tagged.status, 0) << tagged.err;
  ASSERT_EQ(exiftool(folder.path(), {"-q", "-overwrite_original", "-Make=Acme", "-SerialNumber=SN-0452",
                                     "-GPSLatitude=48.8583", "-GPSLatitudeRef=N", "in/moving.png"})
                .status,
            0);
  const std::string input = exiftool(folder.path(), {"-a", "-G1", "-s", "in/photo.jpg"}).out;
  for (const char* tag : kPrivateTags) ASSERT_NE(input.find(tag), std::string::npos) << tag << " in\n" << input;
  ASSERT_NE(input.find("[ICC_Profile]"), std::string::npos) << input;

  for (const OutputFormatRow& format : kOutputFormats) {
    const std::string name(format.name);
    const bool holdsProfile = format.format != OutputFormat::Bmp;
    for (const bool strip : {true, false}) {
      const std::string out = (strip ? "stripped-" : "kept-") + name;
      std::vector<std::string> arguments = {"--format", name, "--width", "180", "--output-dir", out,
                                            "in/photo.jpg", "in/moving.png"};
      if (strip) arguments.insert(arguments.begin(), "--strip");
      const Ran ran = run(arguments);
      ASSERT_EQ(ran.status, 0) << name << ": " << ran.err;
      const std::string photo = out + "/photo_180x240" + std::string(format.extension);
      const std::string moving = out + "/moving_180x90" + std::string(format.extension);
      const auto upright = imaging::decodeAny(readBytes(at(photo)));
      ASSERT_TRUE(upright) << photo;
      EXPECT_EQ(upright->width(), 180) << photo;
      EXPECT_EQ(upright->height(), 240) << photo;
      const std::string photoReport = exiftool(folder.path(), {"-a", "-G1", "-s", photo}).out;
      const std::string movingReport = exiftool(folder.path(), {"-a", "-G1", "-s", moving}).out;
      EXPECT_EQ(photoReport.find("Orientation"), std::string::npos) << photoReport;
      EXPECT_EQ(photoReport.find("[ICC_Profile]") != std::string::npos, holdsProfile) << photoReport;
      if (strip) {
        for (const char* tag : kPrivateTags) {
          EXPECT_EQ(photoReport.find(tag), std::string::npos) << tag << " in\n" << photoReport;
          EXPECT_EQ(movingReport.find(tag), std::string::npos) << tag << " in\n" << movingReport;
        }
        EXPECT_EQ(photoReport.find("MakerNote"), std::string::npos) << photoReport;
      } else if (holdsProfile) {
        EXPECT_NE(photoReport.find("SerialNumber"), std::string::npos) << photoReport;
        EXPECT_NE(movingReport.find("SerialNumber"), std::string::npos) << movingReport;
      }
    }
  }
}

// A photo already at its target size is copied into an output folder as it is; asked to strip, it
// is encoded again instead, upright and without its EXIF.
TEST_F(CliProgram, StripEncodesAPhotoAtItsSizeRatherThanCopyingIt) {
  REQUIRE_TESTDATA();
  if (exiftool(folder.path(), {"-ver"}).status != 0)
    GTEST_SKIP() << "exiftool is not installed (scripts/setup.sh test installs it)";
  write("in/photo.jpg", readBytes(testing_support::testdataRoot() / "jpeg" / "flower.jpg"));
  ASSERT_EQ(exiftool(folder.path(), {"-q", "-overwrite_original", "-SerialNumber=SN-0451", "-Orientation#=6",
                                     "in/photo.jpg"})
                .status,
            0);

  ASSERT_EQ(run({"--width", "360", "--output-dir", "copied", "in/photo.jpg"}).status, 0);
  EXPECT_EQ(readBytes(at("copied/photo_360x480.jpg")), readBytes(at("in/photo.jpg")));

  const Ran ran = run({"--strip", "--width", "360", "--output-dir", "stripped", "in/photo.jpg"});
  ASSERT_EQ(ran.status, 0) << ran.err;
  const auto upright = imaging::decodeAny(readBytes(at("stripped/photo_360x480.jpg")));
  ASSERT_TRUE(upright);
  EXPECT_EQ(upright->width(), 360);
  EXPECT_EQ(upright->height(), 480);
  const std::string report = exiftool(folder.path(), {"-a", "-G1", "-s", "stripped/photo_360x480.jpg"}).out;
  for (const char* tag : {"SerialNumber", " Make ", "Orientation", "[IFD0]", "[ExifIFD]"})
    EXPECT_EQ(report.find(tag), std::string::npos) << tag << " in\n" << report;
}

struct stat statusOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status;
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// An output written beside its original or copied into a folder takes the original's times as they
// were before the run read it; without the option it is as new as it is.
TEST_F(CliProgram, KeepDatesGivesOutputsTheOriginalsTimes) {
  write("a.png", pngOf(40, 40));
  const struct {
    std::vector<std::string> arguments;
    const char* output;
  } cases[] = {
      {{"--keep-dates", "--width", "20", "a.png"}, "a_20x20.png"},
      {{"--keep-dates", "--width", "40", "--output-dir", "out", "a.png"}, "out/a_40x40.png"},
  };
  for (const auto& c : cases) {
    // An access time before the modification time, which a read under relatime moves on.
    const timespec old[2] = {{946684800, 123456789}, {981173106, 987654321}};  // 2000-01-01, 2001-02-03
    ASSERT_EQ(::utimensat(AT_FDCWD, at("a.png").c_str(), old, 0), 0);
    const struct stat original = statusOf(at("a.png"));
    const Ran ran = run(c.arguments);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out.find("dates"), std::string::npos) << ran.out;
    const struct stat written = statusOf(at(c.output));
    EXPECT_TRUE(sameTime(written.st_mtim, original.st_mtim)) << c.output << ": " << written.st_mtim.tv_sec;
    EXPECT_TRUE(sameTime(written.st_atim, original.st_atim)) << c.output << ": " << written.st_atim.tv_sec;
  }

  const auto start = std::chrono::system_clock::now() - std::chrono::minutes(1);
  ASSERT_EQ(run({"--width", "20", "a.png"}).status, 0);
  EXPECT_GE(statusOf(at("a_20x20 (2).png")).st_mtim.tv_sec, std::chrono::system_clock::to_time_t(start));
}

// Bytes that are not UTF-8 name the same file on the way in and out; JSON shows them as U+FFFD.
TEST_F(CliProgram, NamesThatAreNotUtf8AreTakenByteForByte) {
  const std::string name = "caf\xe9";
  write("pics/" + name + ".png", pngOf(30, 30));
  const Ran ran = run({"--json", "--width", "10", "-r", "pics"});
  ASSERT_EQ(ran.status, 0) << ran.err;
  const auto line = nlohmann::json::parse(ran.out);
  EXPECT_EQ(line["path"], "pics/caf\uFFFD.png");
  EXPECT_EQ(line["output"], "pics/caf\uFFFD_10x10.png");
  EXPECT_TRUE(fs::exists(at("pics/" + name + "_10x10.png")));

  const Ran text = run({"--width", "12", "pics/" + name + ".png"});
  EXPECT_TRUE(text.out.starts_with("pics/" + name + ".png: 30×30 → 12×12")) << text.out;
  EXPECT_TRUE(fs::exists(at("pics/" + name + "_12x12.png")));
  EXPECT_NE(run({"--help"}).out.find("U+FFFD"), std::string::npos);
}

struct BadInput {
  const char* what;
  std::vector<std::string> arguments;
  std::string message;
};

// What a script gets for each mistake: one line on standard error, status 2, nothing written.
TEST_F(CliProgram, BadInputGetsOneLineAndStatusTwo) {
  write("a.png", pngOf(30, 30));
  write("file", {'x'});
  const BadInput cases[] = {
      {"unknown format", {"--format", "gif", "a.png"}, "unknown format 'gif'; use jpeg, png, webp, bmp, heic or avif"},
      {"format in capitals", {"--format=JPEG", "a.png"}, "unknown format 'JPEG'; use jpeg, png, webp, bmp, heic or avif"},
      {"output folder is a file", {"--output-dir", "file", "a.png"}, "output folder 'file' is not a folder"},
      {"output folder is a file in a dry run", {"-n", "--output-dir", "file", "a.png"},
       "output folder 'file' is not a folder"},
      {"output folder below a file", {"--output-dir", "file/sub", "a.png"},
       "cannot create output folder 'file/sub': Not a directory"},
      {"list that is missing", {"--files-from", "gone.txt"}, "cannot read list 'gone.txt'"},
      {"list that is a folder", {"--files-from", "."}, "cannot read list '.'"},
      {"NUL without a list", {"--null", "a.png"}, "--null needs --files-from"},
      {"colour by name", {"--background", "red", "a.png"}, "invalid colour 'red' for --background; use #rrggbb"},
      {"colour of five digits", {"--background=#12345", "a.png"},
       "invalid colour '#12345' for --background; use #rrggbb"},
      {"colour of no hex digits", {"--background", "#gggggg", "a.png"},
       "invalid colour '#gggggg' for --background; use #rrggbb"},
  };
  const std::map<std::string, Bytes> before = filesBelow(folder.path());
  for (const BadInput& c : cases) {
    const Ran ran = run(c.arguments);
    EXPECT_EQ(ran.status, 2) << c.what;
    EXPECT_EQ(ran.err, "photo_scaler_cli: " + c.message + "\n") << c.what;
    EXPECT_EQ(ran.out, "") << c.what;
    EXPECT_EQ(filesBelow(folder.path()), before) << c.what;
  }
}

// A photo with data missing behind an intact end marker, or fewer rows than its header claims,
// is a failure with nothing written, whether it is shrunk or kept at its size.
TEST_F(CliProgram, ADamagedJpegFailsAndWritesNothing) {
  REQUIRE_TESTDATA();
  const Bytes photo = readBytes(testing_support::testdataRoot() / "jpeg/flower.jpg");
  write("spliced.jpg", testing_support::splicedShort(photo));
  write("inflated.jpg", testing_support::heightInflated(photo));
  const std::map<std::string, Bytes> before = filesBelow(folder.path());
  for (const std::vector<std::string>& options : {std::vector<std::string>{"--width", "100"},
                                                  std::vector<std::string>{"--percent", "100", "--mode", "percent"}}) {
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"--json", "spliced.jpg", "inflated.jpg"});
    const Ran ran = run(arguments);
    EXPECT_EQ(ran.status, 1) << ran.err;
    const std::vector<std::string> lines = linesOf(ran.out);
    ASSERT_EQ(lines.size(), 2u) << ran.out;
    for (const std::string& line : lines) {
      const nlohmann::json result = nlohmann::json::parse(line);
      EXPECT_EQ(result["ok"], false) << line;
      EXPECT_EQ(result["error"], "damaged JPEG: the data ends before the image is complete") << line;
    }
    EXPECT_EQ(filesBelow(folder.path()), before);
  }
}

// An output beside a private photo or in an output folder is as private as it; one of a read-only
// photo can be written by its owner.
TEST_F(CliProgram, OutputsAreNoMoreReadableThanTheirOriginals) {
  write("private.png", pngOf(40, 40));
  write("public.png", pngOf(40, 40));
  write("read-only.png", pngOf(40, 40));
  fs::permissions(at("private.png"), fs::perms(0600));
  fs::permissions(at("public.png"), fs::perms(0644));
  fs::permissions(at("read-only.png"), fs::perms(0444));
  const mode_t before = ::umask(022);
  const Ran beside = run({"--width", "20", "private.png", "public.png", "read-only.png"});
  const Ran into = run({"--width", "20", "--output-dir", "out", "private.png"});
  ::umask(before);
  ASSERT_EQ(beside.status, 0) << beside.err;
  ASSERT_EQ(into.status, 0) << into.err;
  EXPECT_EQ(fs::status(at("private_20x20.png")).permissions(), fs::perms(0600));
  EXPECT_EQ(fs::status(at("public_20x20.png")).permissions(), fs::perms(0644));
  EXPECT_EQ(fs::status(at("read-only_20x20.png")).permissions(), fs::perms(0644));
  EXPECT_EQ(fs::status(at("out/private_20x20.png")).permissions(), fs::perms(0600));
}

// The README's batch commands, run as written over a tree of photos (the several-machine one on
// this machine alone): every photo gets exactly one output and one result line.
class ReadmeBatchCommand : public CliProgram, public ::testing::WithParamInterface<const char*> {};

TEST_P(ReadmeBatchCommand, ResizesEveryPhotoOnce) {
  const std::string readme = textOf(PHOTO_SCALER_README);
  const auto section = readme.find("## Large batches");
  ASSERT_NE(section, std::string::npos);
  const auto start = readme.find(std::string("\n    find Pictures -type f -iname '*.jpg' -print0 | ") + GetParam(), section);
  ASSERT_NE(start, std::string::npos) << GetParam();
  std::string command = readme.substr(start + 5, readme.find('\n', start + 1) - start - 5);
  const auto hosts = command.find(":,");
  if (hosts != std::string::npos) command.erase(hosts + 1, command.find(' ', hosts) - hosts - 1);
  if (command.find("| parallel") != std::string::npos && ::access("/usr/bin/parallel", X_OK) != 0)
    GTEST_SKIP() << "GNU parallel is not installed (scripts/setup.sh test)";

  std::vector<std::string> photos;
  for (int i = 0; i < 24; ++i) {
    const std::string name = "Pictures/" + std::string(i % 2 ? "trip " : "home/") + std::to_string(i) + ".jpg";
    write(name, jpegOf(64 + i, 48));
    photos.push_back(name);
  }
  const fs::path tool = fs::path(PHOTO_SCALER_CLI_PATH).parent_path();
  const Ran ran = runIn(folder.path(), {"/bin/sh", "-c",
                                        "HOME=\"$PWD\" PATH='" + tool.string() + "':\"$PATH\"; " + command});
  ASSERT_EQ(ran.status, 0) << command << "\n" << ran.err;
  const auto lines = linesOf(textOf(at("resized.jsonl")));
  EXPECT_EQ(lines.size(), photos.size());
  std::vector<std::string> resized;
  for (const std::string& line : lines) resized.push_back(nlohmann::json::parse(line)["path"]);
  std::sort(resized.begin(), resized.end());
  std::sort(photos.begin(), photos.end());
  EXPECT_EQ(resized, photos);
  std::map<std::string, int> outputs;
  for (const auto& [name, bytes] : filesBelow(at("Pictures")))
    if (name.find('_') != std::string::npos) ++outputs[name.substr(0, name.find('_'))];
  EXPECT_EQ(outputs.size(), photos.size());
  for (const auto& [base, count] : outputs) EXPECT_EQ(count, 1) << base;
}

INSTANTIATE_TEST_SUITE_P(OneMachineAndSeveral, ReadmeBatchCommand, ::testing::Values("photo_scaler_cli", "parallel"));

// The manual page is built from the rows that --help prints: each option and section is in both.
TEST(CliManualPage, NamesEveryOptionOfTheHelp) {
  const std::string page = textOf(PHOTO_SCALER_CLI_MAN_PAGE);
  const std::string help = runCliIn(fs::current_path(), {"--help"}).out;
  EXPECT_TRUE(page.starts_with(".TH PHOTO_SCALER_CLI 1 ")) << page.substr(0, 80);
  const auto troff = [](std::string text) {
    for (std::size_t at = text.find('-'); at != std::string::npos; at = text.find('-', at + 2)) text.insert(at, 1, '\\');
    return text;
  };
  for (const OptionRow& row : optionRows()) {
    EXPECT_NE(page.find(std::string("\\fB").append(troff(row.flag)).append("\\fR")), std::string::npos) << row.flag;
    EXPECT_NE(help.find(row.flag), std::string::npos) << row.flag;
  }
  for (const HelpSection& section : helpSections()) {
    std::string title(section.title);
    std::transform(title.begin(), title.end(), title.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
    EXPECT_NE(page.find(".SH " + title + "\n"), std::string::npos) << title;
    EXPECT_NE(help.find(std::string(section.title) + ":\n"), std::string::npos) << title;
  }
}

}  // namespace
}  // namespace photo_scaler::cli
