// The built program as a live process: fed through a pipe bit by bit, read line by line while it
// works, stopped by signals, and shown on a terminal.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "imaging/codec.h"
#include "imaging/encode.h"
#include "imaging/image.h"
#include "testing/testdata.h"

extern char** environ;

namespace photo_scaler::cli {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using testing_support::TempDir;

Bytes pngOf(int width, int height) {
  imaging::Image image;
  imaging::Frame frame = imaging::Frame::allocate(width, height, imaging::PixelFormat::Rgb8);
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 4093);
  image.frames.push_back(std::move(frame));
  return imaging::encodePng(image);
}

std::string textOf(const fs::path& path) {
  const Bytes bytes = testing_support::readBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The program started in `folder` without a shell, its standard input a pipe, its standard output
// a pipe (or `output`, a terminal's side), its standard error a file.
class Child {
 public:
  Child(const fs::path& folder, const std::vector<std::string>& arguments, int output = -1,
        std::vector<std::string> environment = {}) {
    int in[2];
    int out[2] = {-1, -1};
    if (::pipe2(in, O_CLOEXEC) != 0 || (output < 0 && ::pipe2(out, O_CLOEXEC) != 0)) throw std::runtime_error("pipe");
    input_ = in[1];
    output_ = output < 0 ? out[0] : -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output < 0 ? out[1] : output, STDOUT_FILENO);
    const std::string err = (streams_ / "err").string();
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> argv = arguments;
    argv.insert(argv.begin(), PHOTO_SCALER_CLI_PATH);
    std::vector<char*> args;
    for (std::string& argument : argv) args.push_back(argument.data());
    args.push_back(nullptr);
    std::vector<char*> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) variables.push_back(*variable);
    for (std::string& variable : environment) variables.push_back(variable.data());
    variables.push_back(nullptr);
    const int spawned = ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), variables.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    if (output < 0) ::close(out[1]);
    if (spawned != 0) throw std::runtime_error("spawn");
  }
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    closeInput();
    if (output_ >= 0) ::close(output_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void write(const std::string& text) const { ASSERT_EQ(::write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size())); }
  void closeInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  void signal(int signal) const { ::kill(pid_, signal); }
  pid_t pid() const { return pid_; }

  // Whether it has not ended; it is not reaped, so finish() still tells how it ended.
  bool running() const {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }
  // Stops it (SIGSTOP) and returns once it stands still: true unless it ended first.
  bool pause() const {
    ::kill(pid_, SIGSTOP);
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WSTOPPED | WEXITED | WNOWAIT) == 0 &&
           info.si_code == CLD_STOPPED;
  }
  void resume() const { ::kill(pid_, SIGCONT); }

  // The next line of its output, or nothing when none comes within `timeout`.
  std::optional<std::string> line(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (const auto end = buffered_.find('\n'); end != std::string::npos) {
        std::string line = buffered_.substr(0, end);
        buffered_.erase(0, end + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd ready{output_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char chunk[4096];
      const ssize_t got = ::read(output_, chunk, sizeof chunk);
      if (got <= 0) return std::nullopt;
      buffered_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  // Its wait status once it has ended, killed after `timeout` (a test failure).
  int finish(std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the program did not end in time";
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(10ms);
    }
    pid_ = -1;
    return status;
  }

  // The lines it printed after those read.
  std::vector<std::string> restOfLines() {
    std::vector<std::string> lines;
    while (const std::optional<std::string> next = line(5s)) lines.push_back(*next);
    return lines;
  }

  std::string errors() const { return textOf(streams_ / "err"); }

 private:
  TempDir streams_;
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string buffered_;
};

// Each result line, and the summary, of a run stopped by a signal: everything written is named in
// a line, complete, and nothing else is there.
struct StopCase {
  int signal;
  int status;
  friend void PrintTo(const StopCase& c, std::ostream* out) { *out << "SIG" << sigabbrev_np(c.signal); }
};

class StopSignal : public testing::TestWithParam<StopCase> {
 protected:
  static constexpr int kPhotos = 40;
  void SetUp() override {
    const Bytes photo = pngOf(4000, 3000);
    for (int i = 0; i < kPhotos; ++i) {
      names.push_back("p" + std::to_string(100 + i) + ".png");
      testing_support::writeBytes(folder / names.back(), photo);
    }
  }
  std::vector<std::string> arguments() const {
    std::vector<std::string> arguments = {"--json", "--width", "3000"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    return arguments;
  }
  // Every file in the folder that is no original.
  std::set<std::string> written() const {
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder.path()))
      if (std::find(names.begin(), names.end(), entry.path().filename().string()) == names.end())
        files.insert(entry.path().filename().string());
    return files;
  }
  TempDir folder;
  std::vector<std::string> names;
};

TEST_P(StopSignal, FinishesTheFilesInHandPrintsEveryLineAndSaysItStopped) {
  Child child(folder.path(), arguments());
  // The first line comes while the run goes on, through a pipe.
  const std::optional<std::string> first = child.line(120s);
  ASSERT_TRUE(first);
  child.signal(GetParam().signal);
  const int status = child.finish(120s);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), GetParam().status);

  std::vector<std::string> lines = child.restOfLines();
  lines.insert(lines.begin(), *first);
  ASSERT_LT(lines.size(), names.size());
  std::set<std::string> outputs;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto line = nlohmann::json::parse(lines[i]);
    EXPECT_EQ(line["path"], names[i]);
    const std::string output = line["output"];
    EXPECT_EQ(fs::file_size(folder / output), line["newBytes"].get<std::uintmax_t>()) << output;
    outputs.insert(output);
  }
  EXPECT_EQ(written(), outputs);
  const std::string done = std::to_string(lines.size());
  EXPECT_EQ(child.errors(), "photo_scaler_cli: " + done + " resized, 0 kept, 0 failed; stopped after " + done + " of " +
                                std::to_string(kPhotos) + "\n");
}

// A second signal ends the process at once, as the signal does; whatever carries an output's name
// is a whole picture.
TEST_P(StopSignal, ASecondSignalEndsAtOnceLeavingNoPartialOutput) {
  Child child(folder.path(), arguments());
  ASSERT_TRUE(child.line(120s));
  child.signal(GetParam().signal);
  // The first one's handler has run long before the files in hand can finish.
  std::this_thread::sleep_for(50ms);
  child.signal(SIGTERM);
  const int status = child.finish(30s);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  for (const std::string& name : written()) {
    if (name.starts_with(".")) continue;  // the hidden temporary file of a write cut short
    const std::optional<imaging::Image> image = imaging::decodeAny(testing_support::readBytes(folder / name));
    ASSERT_TRUE(image) << name;
    EXPECT_EQ(image->frames.front().width, 3000) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal,
                         testing::Values(StopCase{SIGTERM, 143}, StopCase{SIGHUP, 129}, StopCase{SIGINT, 130}),
                         [](const testing::TestParamInfo<StopCase>& info) {
                           return std::string(sigabbrev_np(info.param.signal));
                         });

// Whether `pid` holds a file open that has no name yet in `folder`: /proc shows one that was made
// with O_TMPFILE as "FOLDER/#INODE (deleted)".
bool holdsUnnamedFileIn(pid_t pid, const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end; !error && it != end;
       it.increment(error)) {
    std::error_code gone;
    const std::string target = fs::read_symlink(it->path(), gone).string();
    if (!gone && target.starts_with(folder.string() + "/") && target.ends_with(" (deleted)")) return true;
  }
  return false;
}

// The hidden temporary files in `folder`, by name.
std::set<std::string> temporaryFilesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with(".photo_scaler-")) names.insert(std::move(name));
  }
  return names;
}

// SIGKILL, which no handler sees, while an output is being written: the process is caught in the
// act by stopping it once the write shows and checking that it still does, then killed.
class KilledWhileWriting : public testing::Test {
 protected:
  static constexpr int kPhotos = 8;
  void SetUp() override {
    // Written at its size as an uncompressed BMP, a 4000 x 3000 photo takes a while to reach the disk.
    const Bytes photo = pngOf(4000, 3000);
    for (int i = 0; i < kPhotos; ++i) {
      names.push_back("p" + std::to_string(100 + i) + ".png");
      testing_support::writeBytes(folder / names.back(), photo);
    }
    shown = fs::canonical(folder.path());
  }
  std::vector<std::string> arguments() const {
    std::vector<std::string> arguments = {"--format", "bmp", "--mode", "percent", "--percent", "100"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    return arguments;
  }

  // Runs the program until `writing` says an output is being written and still does once the
  // process stands still, then kills it.
  void killWhileWriting(const std::vector<std::string>& environment,
                        const std::function<bool(pid_t)>& writing) {
    Child child(folder.path(), arguments(), -1, environment);
    const auto deadline = std::chrono::steady_clock::now() + 240s;
    bool caught = false;
    while (!caught && child.running() && std::chrono::steady_clock::now() < deadline) {
      if (!writing(child.pid())) {
        std::this_thread::sleep_for(200us);
        continue;
      }
      if (!child.pause()) break;
      caught = writing(child.pid());
      if (!caught) child.resume();
    }
    ASSERT_TRUE(caught) << "no write was caught under way before the run ended";
    child.signal(SIGKILL);
    const int status = child.finish(30s);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
  }

  // Besides the originals and the hidden files among `hidden`, the folder holds whole outputs only.
  void expectCompleteOutputsBesides(const std::set<std::string>& hidden) const {
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      const std::string name = entry.path().filename().string();
      if (std::find(names.begin(), names.end(), name) != names.end() || hidden.contains(name)) continue;
      const auto image = imaging::decodeAny(testing_support::readBytes(entry.path()));
      ASSERT_TRUE(image) << name;
      EXPECT_EQ(image->frames.front().width, 4000) << name;
      EXPECT_EQ(image->frames.front().height, 3000) << name;
    }
  }

  TempDir folder;
  fs::path shown;  // the folder as /proc names it
  std::vector<std::string> names;
};

TEST_F(KilledWhileWriting, AnUnnamedFileLeavesNothingBehind) {
  ASSERT_NO_FATAL_FAILURE(killWhileWriting({}, [&](pid_t pid) { return holdsUnnamedFileIn(pid, shown); }));
  expectCompleteOutputsBesides({});
  EXPECT_EQ(temporaryFilesIn(folder.path()), std::set<std::string>{});
}

// Where the file system has no unnamed files, the hidden temporary file stays; the next run that
// writes into the folder removes it, and of the others only those whose maker has surely ended.
TEST_F(KilledWhileWriting, ATemporaryFileIsRemovedByTheNextRunIntoItsFolder) {
  ASSERT_NO_FATAL_FAILURE(killWhileWriting({"PHOTO_SCALER_NO_UNNAMED_FILES=1"},
                                           [&](pid_t) { return !temporaryFilesIn(folder.path()).empty(); }));
  const std::set<std::string> left = temporaryFilesIn(folder.path());
  ASSERT_EQ(left.size(), 1u);
  expectCompleteOutputsBesides(left);

  // .photo_scaler-HOST-BOOT-PIDNS-PID-RANDOM.tmp, its fields taken from the right.
  const std::string orphan = *left.begin();
  std::string stem = orphan.substr(14, orphan.size() - 14 - 4);
  std::vector<std::string> fields;
  for (int i = 0; i < 4; ++i) {
    fields.insert(fields.begin(), stem.substr(stem.rfind('-') + 1));
    stem.erase(stem.rfind('-'));
  }
  const std::string host = stem;
  const auto named = [&](const std::string& maker, const std::string& boot, const std::string& pid,
                         const std::string& random) {
    return ".photo_scaler-" + maker + "-" + boot + "-" + fields[1] + "-" + pid + "-" + random + ".tmp";
  };
  std::string otherBoot = fields[0];
  otherBoot[0] = otherBoot[0] == '0' ? '1' : '0';
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 20);
  struct Case {
    const char* what;
    std::string name;
    bool stays;
    bool writtenLongAgo = false;
  };
  const Case cases[] = {
      {"another host's", named(host + "-elsewhere", fields[0], fields[2], fields[3]), true},
      {"a running process's", named(host, fields[0], std::to_string(::getpid()), fields[3]), true},
      {"an earlier boot's", named(host, otherBoot, fields[2], "0000000a"), false, true},
      {"another boot's written now: another machine under our name",
       named(host, otherBoot, fields[2], "0000000b"), true},
      {"a name that does not say who made it", ".photo_scaler-0123456789abcdef.tmp", true},
      {"a PID that is no plain number", named(host, fields[0], "0" + fields[2], fields[3]), true},
  };
  std::set<std::string> staying;
  for (const Case& c : cases) {
    testing_support::writeBytes(folder / c.name, {'x'});
    if (c.writtenLongAgo) fs::last_write_time(folder / c.name, longAgo);
    if (c.stays) staying.insert(c.name);
  }
  testing_support::writeBytes(folder / "small.png", pngOf(40, 30));

  Child next(folder.path(), {"--width", "20", "small.png"});
  const int status = next.finish(60s);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << next.errors();
  EXPECT_TRUE(fs::exists(folder / "small_20x15.png"));
  const std::set<std::string> after = temporaryFilesIn(folder.path());
  EXPECT_FALSE(after.contains(orphan)) << "the killed run's own";
  for (const Case& c : cases) EXPECT_EQ(after.contains(c.name), c.stays) << c.what << ": " << c.name;
  EXPECT_EQ(after, staying);
}

// A list is taken as it is read: the first file is done and its line printed while the list is
// still open, as a producer such as find still writes it.
TEST(ListStream, EachPathIsDoneAndPrintedBeforeTheNextIsListed) {
  TempDir folder;
  testing_support::writeBytes(folder / "a.png", pngOf(40, 30));
  testing_support::writeBytes(folder / "b.png", pngOf(60, 30));
  Child child(folder.path(), {"--json", "--width", "20", "--files-from", "-", "--null"});
  child.write(std::string("a.png\0", 6));
  const std::optional<std::string> first = child.line(60s);
  ASSERT_TRUE(first);
  EXPECT_EQ(nlohmann::json::parse(*first)["output"], "a_20x15.png");
  child.write(std::string("gone.png\0b.png\0", 15));
  const std::optional<std::string> second = child.line(60s);
  ASSERT_TRUE(second);
  EXPECT_EQ(nlohmann::json::parse(*second)["error"], "missing");
  ASSERT_TRUE(child.line(60s));
  child.closeInput();
  const int status = child.finish(60s);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(child.errors(), "photo_scaler_cli: 2 resized, 0 kept, 1 failed\n");
}

// A stop is not held up by a list that has nothing more to say.
TEST(ListStream, AStopEndsTheRunWhileTheListIsIdle) {
  TempDir folder;
  testing_support::writeBytes(folder / "a.png", pngOf(40, 30));
  Child child(folder.path(), {"--width", "20", "--files-from", "-"});
  child.write("a.png\n");
  ASSERT_TRUE(child.line(60s));
  child.signal(SIGTERM);
  const int status = child.finish(10s);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 143);
  EXPECT_EQ(child.errors(), "photo_scaler_cli: 1 resized, 0 kept, 0 failed; stopped after 1 of 1 and the rest of the list\n");
}

// Started under nohup, which leaves SIGHUP ignored, a run outlives the terminal it was started in.
TEST(ListStream, AnIgnoredHangupStaysIgnored) {
  TempDir folder;
  testing_support::writeBytes(folder / "a.png", pngOf(40, 30));
  testing_support::writeBytes(folder / "b.png", pngOf(60, 30));
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  ::sigaction(SIGHUP, &ignore, &previous);
  Child child(folder.path(), {"--width", "20", "--files-from", "-"});
  ::sigaction(SIGHUP, &previous, nullptr);
  child.write("a.png\n");
  ASSERT_TRUE(child.line(60s));
  child.signal(SIGHUP);
  // Time for a handler, had there been one, to stop the run before the next path comes.
  std::this_thread::sleep_for(200ms);
  child.write("b.png\n");
  child.closeInput();
  EXPECT_TRUE(child.line(20s));
  const int status = child.finish(60s);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(child.errors(), "photo_scaler_cli: 2 resized, 0 kept, 0 failed\n");
}

// What each path that is no photo to read gets, in the system's words where it has them. A FIFO is
// never opened: the run would wait for a writer.
TEST(Messages, SayWhatThePathIs) {
  TempDir folder;
  ASSERT_EQ(::mkfifo((folder / "fifo.png").c_str(), 0644), 0);
  fs::create_directory(folder / "folder.png");
  fs::create_symlink("nowhere.png", folder / "dangling.png");
  testing_support::writeBytes(folder / "locked.png", pngOf(4, 4));
  fs::permissions(folder / "locked.png", fs::perms::none);
  const bool root = ::access((folder / "locked.png").c_str(), R_OK) == 0;
  const std::string tooLong(300, 'x');
  struct Case {
    std::string path;
    std::string error;
  };
  std::vector<Case> cases = {
      {"fifo.png", "not a regular file (a FIFO)"},
      {"/dev/null", "not a regular file (a device)"},
      {"folder.png", "not a regular file (a folder); --recursive (-r) walks it"},
      {"dangling.png", "a link to a missing file"},
      {"gone.png", "missing"},
      {tooLong + ".png", "filesystem error: cannot test: File name too long [" + tooLong + ".png]"},
  };
  if (!root) cases.push_back({"locked.png", "cannot open: Permission denied"});
  std::vector<std::string> arguments = {"--json"};
  for (const Case& c : cases) arguments.push_back(c.path);
  Child child(folder.path(), arguments);
  child.closeInput();
  for (const Case& c : cases) {
    const std::optional<std::string> line = child.line(30s);
    ASSERT_TRUE(line) << c.path;
    const auto json = nlohmann::json::parse(*line);
    EXPECT_EQ(json["path"], c.path);
    EXPECT_EQ(json["error"], c.error) << c.path;
  }
  const int status = child.finish(30s);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// On a terminal a name cannot send it commands; through a pipe it stays byte for byte.
TEST(Messages, NamesAreEscapedOnATerminalOnly) {
  TempDir folder;
  const std::string name = "x\x1b[31mred.png";
  testing_support::writeBytes(folder / name, pngOf(40, 30));
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  const int side = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(side, 0);
  std::string shown;
  {
    Child child(folder.path(), {"--width", "20", name}, side);
    ::close(side);
    const int status = child.finish(60s);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    char chunk[4096];
    for (pollfd ready{terminal, POLLIN, 0}; ::poll(&ready, 1, 1000) > 0;) {
      const ssize_t got = ::read(terminal, chunk, sizeof chunk);
      if (got <= 0) break;
      shown.append(chunk, static_cast<std::size_t>(got));
    }
  }
  ::close(terminal);
  EXPECT_TRUE(shown.starts_with("'x'$'\\033''[31mred.png': 40×30 → 20×15")) << shown;
  EXPECT_EQ(shown.find('\x1b'), std::string::npos);

  Child piped(folder.path(), {"--width", "20", "--dry-run", name});
  const std::optional<std::string> line = piped.line(60s);
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->starts_with(name + ": 40×30 → 20×15")) << *line;
}

}  // namespace
}  // namespace photo_scaler::cli
