/*
 * Tests the command line end to end, from arguments to exit status, printed lines and files
 * written. Most tests go through `run` or `runWith`, which hand `runCli` string streams in place
 * of the real ones and return what it printed, and `linesOf` splits that for comparison. The
 * fixtures first write small pictures into a temporary folder, with sizes chosen so that the
 * scaled size in each expected line can be worked out by hand. The last tests start the built
 * program through a shell instead, to check the real exit status and the split between the two
 * output streams.
 */
#include "cli_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <ios>
#include <streambuf>
#include <utility>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "imaging/encode.h"
#include "imaging/image.h"
#include "testing/testdata.h"

namespace photo_scaler::cli {
namespace {

using testing_support::TempDir;

// A picture with some detail, so that its size follows the quality.
imaging::Image gradientOf(int width, int height) {
  imaging::Image image;
  image.frames.push_back(imaging::Frame::allocate(width, height, imaging::PixelFormat::Rgb8));
  imaging::Frame& frame = image.frames.front();
  // The three channels rise at different speeds and wrap at 256: at y = 0, x = 100 they are 100,
  // 200 and 300 % 256 = 44. The y * y / 7 term keeps the rows from being alike.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) frame.row(y)[x * 3 + c] = static_cast<std::uint8_t>((x * (c + 1) + y * y / 7) % 256);
  return image;
}

// No pixel is written after the allocation, since the tests that use these pictures look at sizes,
// names and statuses rather than at content.
std::vector<std::uint8_t> pngOf(int width, int height) {
  imaging::Image image;
  image.frames.push_back(imaging::Frame::allocate(width, height, imaging::PixelFormat::Gray8));
  return imaging::encodePng(image);
}

struct CliResult {
  int status;
  std::string out;
  std::string err;
};

// `stopSignal` is answered the same way each time it is asked, so a value other than 0 acts like a
// signal that had arrived before the first file. 0 stands for no signal and lets the run finish.
CliResult runWith(std::vector<std::string> arguments, std::istream& in, bool showProgress = false, int stopSignal = 0) {
  std::ostringstream out;
  std::ostringstream err;
  Terminal terminal{.in = in,
                    .out = out,
                    .err = err,
                    .showProgress = showProgress,
                    .stopSignal = [stopSignal] { return stopSignal; }};
  const int status = runCli(arguments, terminal);
  // The strings are taken only after `runCli` has returned, so they hold everything it printed,
  // the closing summary included.
  return {status, out.str(), err.str()};
}

// For runs that need no list on standard input: the stream they get is empty.
CliResult run(std::vector<std::string> arguments, bool showProgress = false, int stopSignal = 0) {
  std::istringstream in;
  return runWith(std::move(arguments), in, showProgress, stopSignal);
}

// A newline at the end adds no empty last line, so the size is the number of lines printed, and
// empty text gives an empty vector.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// GoogleTest builds a new fixture object for each test, so `folder` is made and both pictures are
// written again every time.
class CliRunTest : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::writeBytes(folder / "big.png", pngOf(400, 300));
    testing_support::writeBytes(folder / "small.png", pngOf(100, 50));
  }
  std::string path(const std::string& name) const { return (folder / name).string(); }
  TempDir folder;
};

TEST_F(CliRunTest, PrintsOneLinePerFileAndSucceedsWhenNothingFailed) {
  // The box scales big.png by the smaller of 200/400 and 200/300, so by 0.5 to 200×150. small.png
  // at 100×50 lies inside the box already and is kept.
  const CliResult result = run({"--mode", "fit", "--width", "200", "--height", "200", path("big.png"), path("small.png")});
  EXPECT_EQ(result.status, kExitOk) << result.err;
  const auto lines = linesOf(result.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with(path("big.png") + ": 400×300 → 200×150 · ")) << lines[0];
  EXPECT_EQ(lines[1], path("small.png") + ": 100×50 · already fits — kept");
  EXPECT_TRUE(std::filesystem::exists(folder / "big_200x150.png"));
  // The whole error stream is compared, so this also shows that no progress text is printed when
  // it was not asked for.
  EXPECT_EQ(result.err, "photo_scaler_cli: 1 resized, 1 kept, 0 failed\n");
}

TEST_F(CliRunTest, NoEnlargeKeepsAFileSmallerThanItsTarget) {
  // With a width alone the height follows: 300 * 200 / 400 = 150. small.png would have to double
  // to 200×100 to reach the width, which is the file name looked for below.
  const CliResult result = run({"--no-enlarge", "--width", "200", path("big.png"), path("small.png")});
  EXPECT_EQ(result.status, kExitOk) << result.err;
  const auto lines = linesOf(result.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with(path("big.png") + ": 400×300 → 200×150 · ")) << lines[0];
  EXPECT_EQ(lines[1], path("small.png") + ": 100×50 · already fits — kept");
  EXPECT_FALSE(std::filesystem::exists(folder / "small_200x100.png"));
}

TEST_F(CliRunTest, FailsWithOneWhenAnyFileFailed) {
  // The missing file comes last in the arguments and so in the output. One failure sets the exit
  // status, yet the other file is still resized.
  const CliResult result = run({path("small.png"), path("gone.png")});
  EXPECT_EQ(result.status, kExitSomeFailed);
  EXPECT_EQ(linesOf(result.out).back(), path("gone.png") + ": File not found");
  EXPECT_EQ(result.err, "photo_scaler_cli: 1 resized, 0 kept, 1 failed\n");
}

TEST_F(CliRunTest, WritesJsonLines) {
  // Also covers options written with an equals sign. Half of 400×300 is the 200×150 expected in
  // the output name.
  const CliResult result = run({"--json", "--percent=50", "--mode=percent", path("big.png"), path("gone.png")});
  const auto lines = linesOf(result.out);
  ASSERT_EQ(lines.size(), 2u);
  const auto resized = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(resized["ok"], true);
  EXPECT_EQ(resized["newWidth"], 200);
  EXPECT_EQ(resized["output"], path("big_200x150.png"));
  // Both keys are present in either outcome: `error` is null on success and `output` is null on
  // failure, so a reader of the lines can look them up without a test.
  EXPECT_EQ(resized["error"], nullptr);
  const auto missing = nlohmann::json::parse(lines[1]);
  EXPECT_EQ(missing["error"], "missing");
  EXPECT_EQ(missing["output"], nullptr);
}

TEST_F(CliRunTest, SeveralSizesGiveALineForEachOutputAndTheSummaryCountsOutputs) {
  // The scales for big.png are 200/400, 100/300 and 100/400. The middle one gives a width of
  // 133.3, rounded to 133.
  const CliResult result = run({"--box", "200x200,400x100,100x100", path("big.png"), path("small.png")});
  EXPECT_EQ(result.status, kExitOk) << result.err;
  const auto lines = linesOf(result.out);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[0].starts_with(path("big.png") + ": 400×300 → 200×150 · ")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with(path("big.png") + ": 400×300 → 133×100 · ")) << lines[1];
  EXPECT_TRUE(lines[2].starts_with(path("big.png") + ": 400×300 → 100×75 · ")) << lines[2];
  // Every box holds it as it is: one line, not one for each box.
  EXPECT_EQ(lines[3], path("small.png") + ": 100×50 · already fits — kept");
  // The counts are of outcomes, not of input files: two files give 3 + 1 = 4, the same as the
  // number of lines.
  EXPECT_EQ(result.err, "photo_scaler_cli: 3 resized, 1 kept, 0 failed\n");
}

TEST_F(CliRunTest, ADryRunListsEveryPlannedOutput) {
  // A width of 50 gives a height of 300 * 50 / 400 = 37.5, which is rounded up to 38. The lines
  // follow the order of the sizes as given.
  const CliResult result = run({"-n", "--width", "200,50", path("big.png")});
  EXPECT_EQ(result.status, kExitOk) << result.err;
  EXPECT_EQ(linesOf(result.out),
            (std::vector<std::string>{path("big.png") + ": 400×300 → 200×150 · would write " + path("big_200x150.png"),
                                      path("big.png") + ": 400×300 → 50×38 · would write " + path("big_50x38.png")}));
  EXPECT_FALSE(std::filesystem::exists(folder / "big_200x150.png"));
}

TEST_F(CliRunTest, AByteLimitGivesTheQualityOnlyWhereItWasChosen) {
  testing_support::writeBytes(folder / "photo.jpg", imaging::encodeJpeg(gradientOf(800, 600), 90));
  const CliResult limited = run({"--json", "--max-size", "20K", "--width", "400", path("photo.jpg"), path("big.png")});
  const auto lines = linesOf(limited.out);
  ASSERT_EQ(lines.size(), 2u) << limited.err;
  const auto jpeg = nlohmann::json::parse(lines[0]);
  // K counts in thousands, not in 1024s, so 20K is 20000 bytes.
  EXPECT_LE(jpeg["newBytes"].get<int>(), 20000);
  EXPECT_TRUE(jpeg.contains("quality")) << lines[0];
  // The second line belongs to big.png. Its output is a PNG, for which no quality is chosen, so
  // the key is left out rather than set to null.
  EXPECT_FALSE(nlohmann::json::parse(lines[1]).contains("quality")) << lines[1];
  // A picture of 300×225 has 300 * 225 * 3 = 202500 bytes even before compression, far below 2M.
  // The limit therefore never forces the quality down, and 90 is reported.
  const CliResult text = run({"--max-size", "2M", "--width", "300", path("photo.jpg")});
  EXPECT_TRUE(text.out.ends_with(" · quality 90\n")) << text.out;
  // Without a limit, no line names a quality.
  EXPECT_EQ(run({"--json", "--width", "200", path("photo.jpg")}).out.find("quality"), std::string::npos);
}

TEST_F(CliRunTest, ShowsProgressOnTheErrorStreamAndErasesIt) {
  const CliResult result = run({path("big.png"), path("small.png")}, true);
  // Progress shows the file name without its folder, unlike the result lines, which give the path
  // as it was passed.
  EXPECT_NE(result.err.find("[1/2] big.png"), std::string::npos);
  EXPECT_NE(result.err.find("[2/2] small.png"), std::string::npos);
  // The carriage return and the escape sequence clear the progress line, so that the summary
  // starts on an empty one.
  EXPECT_TRUE(result.err.ends_with("\r\x1b[Kphoto_scaler_cli: 2 resized, 0 kept, 0 failed\n")) << result.err;
}

TEST_F(CliRunTest, AStopSignalStopsTheRunAndReportsWhatWasDone) {
  // The same file 40 times gives a run long enough to be cut short. Were the signal ignored, there
  // would be 40 lines and the EXPECT_LT below would fail.
  const std::vector<std::string> files(40, path("big.png"));
  // The statuses follow the shell's custom of 128 plus the signal number: SIGINT is 2, SIGTERM 15
  // and SIGHUP 1.
  for (const auto& [signal, status] : {std::pair{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}}) {
    const CliResult result = run(files, false, signal);
    EXPECT_EQ(result.status, status);
    const std::size_t lines = linesOf(result.out).size();
    EXPECT_LT(lines, files.size());
    // How many files are done before the stop is not fixed, so the expected summary is built from
    // the number of lines printed. Both counts in it must agree with that number.
    const std::string done = std::to_string(lines);
    EXPECT_EQ(result.err, "photo_scaler_cli: " + done + " resized, 0 kept, 0 failed; stopped after " + done + " of 40\n");
  }
}

// A list stream that gives `text` and then fails to read, as a disk or a network can.
class FailingList : public std::streambuf {
 public:
  // The read pointers are set on the member and not on the parameter, which has been moved from by
  // then.
  explicit FailingList(std::string text) : text_(std::move(text)) { setg(text_.data(), text_.data(), text_.data() + text_.size()); }

 protected:
  // Called once the text is used up. Input functions of an istream catch the exception and set
  // badbit, whereas returning eof here would look like a list that ended normally.
  int_type underflow() override { throw std::ios_base::failure("read error"); }

 private:
  // Owns the characters that the read pointers refer to, so it must not be changed while the
  // stream is in use.
  std::string text_;
};

TEST_F(CliRunTest, AListThatFailsToReadStopsTakingPathsAndExitsWithTwo) {
  // The last path has no newline: the failure cuts it off in the middle of "big.png". Such a piece
  // must not be taken for a path, or a "File not found" line for "big" would appear.
  FailingList list(path("big.png") + "\n" + path("small.png") + "\n" + path("big"));
  std::istream in(&list);
  const CliResult result = runWith({"--width", "50", "--files-from", "-"}, in);
  // The failed read decides the status, although both files that were taken succeeded.
  EXPECT_EQ(result.status, kExitUsage);
  const auto lines = linesOf(result.out);
  ASSERT_EQ(lines.size(), 2u) << result.out;
  EXPECT_TRUE(lines[0].starts_with(path("big.png") + ": 400×300 → 50×38")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with(path("small.png") + ": 100×50 → 50×25")) << lines[1];
  // The total of 2 counts only the paths read whole, so the piece that was cut off is not in it.
  EXPECT_EQ(result.err, "photo_scaler_cli: cannot read list '-': a read failed; no more paths were taken\n"
                        "photo_scaler_cli: 2 resized, 0 kept, 0 failed; stopped after 2 of 2 read from the list\n");
}

// Each path of a list is taken in its turn: folders walked, missing files and folders reported in
// their place, outcomes in the list's order.
TEST_F(CliRunTest, AListKeepsItsOrderWithFoldersAndMissingFilesAmongItsPaths) {
  std::filesystem::create_directories(folder / "sub");
  testing_support::writeBytes(folder / "sub" / "c.png", pngOf(80, 80));
  std::istringstream in(path("small.png") + "\n" + path("gone.png") + "\n" + path("sub") + "\n" + path("big.png") + "\n");
  // Without -r the folder is not walked: it gets a failed outcome at its own place in the list,
  // and the paths after it are still handled.
  const CliResult flat = runWith({"--json", "--width", "40", "--files-from", "-"}, in);
  std::vector<std::pair<std::string, bool>> seen;
  for (const std::string& line : linesOf(flat.out)) {
    const auto json = nlohmann::json::parse(line);
    seen.emplace_back(json["path"], json["ok"]);
  }
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{
                      {path("small.png"), true}, {path("gone.png"), false}, {path("sub"), false}, {path("big.png"), true}}));
  EXPECT_EQ(flat.status, kExitSomeFailed);

  // A new stream, because the first was read to its end. gone.png is left out this time so that
  // the run can succeed.
  std::istringstream again(path("small.png") + "\n" + path("sub") + "\n" + path("big.png") + "\n");
  const CliResult walked = runWith({"-r", "--width", "40", "--files-from", "-", "--output-dir", path("out")}, again);
  EXPECT_EQ(walked.status, kExitOk) << walked.err;
  const auto lines = linesOf(walked.out);
  ASSERT_EQ(lines.size(), 3u);
  // The folder's place in the list is taken by the file found inside it, between the two named
  // files.
  EXPECT_TRUE(lines[1].starts_with(path("sub/c.png") + ": 80×80 → 40×40")) << lines[1];
  // c.png was found in `sub`, but its output lies directly in the output folder: the subfolder is
  // not repeated there.
  EXPECT_TRUE(std::filesystem::exists(folder / "out" / "c_40x40.png"));
  EXPECT_TRUE(std::filesystem::exists(folder / "out" / "big_40x30.png"));
}

// A nested folder with a look-alike original, run twice the same way as a script would.
class CliWalkTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder / "pics" / "sub");
    testing_support::writeBytes(folder / "pics" / "a.png", pngOf(400, 300));
    // The capital extension checks that a walk recognises pictures whatever the case of their
    // extension.
    testing_support::writeBytes(folder / "pics" / "sub" / "b.PNG", pngOf(200, 100));
    // The name ends in the picture's own size, just as an output's name does, but there is no
    // Elephants.png beside it. A walk must take it as an original.
    testing_support::writeBytes(folder / "pics" / "Elephants_40x20.png", pngOf(40, 20));
    // Not a picture: a walk must leave it out without counting it as failed.
    testing_support::writeBytes(folder / "pics" / "notes.txt", {'h', 'i'});
  }
  std::string path(const std::string& name) const { return (folder / name).string(); }
  TempDir folder;
};

TEST_F(CliWalkTest, ASecondRunPassesOverTheFirstRunsOutputsAndNamesThem) {
  const std::vector<std::string> arguments = {"--width", "100", "-r", path("pics")};
  const CliResult first = run(arguments);
  ASSERT_EQ(first.status, kExitOk) << first.err;
  EXPECT_EQ(first.err, "photo_scaler_cli: 3 resized, 0 kept, 0 failed\n");
  const auto firstLines = linesOf(first.out);
  ASSERT_EQ(firstLines.size(), 3u) << first.out;
  // The order is by bytes, so the capital E comes before the small a. The picture is enlarged,
  // since --no-enlarge is not given.
  EXPECT_TRUE(firstLines[0].starts_with(path("pics/Elephants_40x20.png") + ": 40×20 → 100×50")) << firstLines[0];
  EXPECT_TRUE(firstLines[1].starts_with(path("pics/a.png") + ": ")) << firstLines[1];
  EXPECT_TRUE(firstLines[2].starts_with(path("pics/sub/b.PNG") + ": ")) << firstLines[2];

  const CliResult second = run(arguments);
  EXPECT_EQ(second.status, kExitOk);
  const auto secondLines = linesOf(second.out);
  ASSERT_EQ(secondLines.size(), 3u) << second.out;
  // Only the part before the first colon, the input path, is compared: the second run must take
  // the same inputs in the same order. The rest may differ, as its outputs get other names.
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(secondLines[i].substr(0, secondLines[i].find(':')), firstLines[i].substr(0, firstLines[i].find(':')));
  // The outputs are listed in the order of their originals, and the one made from b.PNG has a
  // small extension.
  EXPECT_EQ(second.err, "photo_scaler_cli: passed over 3 earlier outputs of this tool (--include-outputs takes them):\n"
                        "  " + path("pics/Elephants_40x20_100x50.png") + "\n"
                        "  " + path("pics/a_100x75.png") + "\n"
                        "  " + path("pics/sub/b_100x50.png") + "\n"
                        "photo_scaler_cli: 3 resized, 0 kept, 0 failed\n");
  // The name was taken by the first run, whose output is not overwritten: the second gets a
  // number. The name checked next would exist if an output had been scaled again as an input.
  EXPECT_TRUE(std::filesystem::exists(folder / "pics" / "a_100x75 (2).png"));
  EXPECT_FALSE(std::filesystem::exists(folder / "pics" / "a_100x75_100x75.png"));
}

TEST_F(CliWalkTest, IncludeOutputsTakesThemAndAFileNamedIsAlwaysTaken) {
  // Leaves three outputs beside the three originals, which makes the six inputs of the next run.
  ASSERT_EQ(run({"--width", "100", "-r", path("pics")}).status, kExitOk);
  const CliResult included = run({"--width", "50", "--include-outputs", "-r", path("pics")});
  EXPECT_EQ(linesOf(included.out).size(), 6u) << included.out;
  EXPECT_EQ(included.err, "photo_scaler_cli: 6 resized, 0 kept, 0 failed\n");
  // Without --include-outputs: the passing over applies to files found by a walk, not to one named
  // in the arguments. Its height is 75 / 2 = 37.5, rounded to 38.
  const CliResult named = run({"--width", "50", path("pics/a_100x75.png")});
  EXPECT_EQ(named.status, kExitOk);
  EXPECT_TRUE(named.out.starts_with(path("pics/a_100x75.png") + ": 100×75 → 50×38")) << named.out;
}

TEST_F(CliWalkTest, AFolderWithoutRecursiveIsAnErrorOfItsOwn) {
  const CliResult result = run({path("pics"), path("pics/a.png")});
  EXPECT_EQ(result.status, kExitSomeFailed);
  const auto lines = linesOf(result.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], path("pics") + ": failed: not a regular file (a folder); --recursive (-r) walks it");
  // Compared only up to the arrow, since no size was asked for and the result depends on the
  // defaults.
  EXPECT_TRUE(lines[1].starts_with(path("pics/a.png") + ": 400×300 → ")) << lines[1];
  EXPECT_EQ(result.err, "photo_scaler_cli: 1 resized, 0 kept, 1 failed\n");
}

TEST_F(CliWalkTest, AFolderThatCannotBeReadFailsTheRunAfterTheOthers) {
  const std::filesystem::path locked = folder / "pics" / "locked";
  std::filesystem::create_directory(locked);
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  std::error_code error;
  // Tries the folder first, because a user such as root can read it in spite of its permissions
  // and the error under test would never occur.
  if (std::filesystem::directory_iterator(locked, error); !error) {
    // GTEST_SKIP returns from the test, so the permissions have to be put back before it.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    GTEST_SKIP() << "this user reads folders without permission (root?)";
  }
  const CliResult result = run({"-r", path("pics")});
  // Put back before the checks, because a failing ASSERT_EQ leaves the test at once and the folder
  // would stay locked.
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  EXPECT_EQ(result.status, kExitSomeFailed);
  const auto lines = linesOf(result.out);
  ASSERT_EQ(lines.size(), 4u);
  // Three pictures come first. By name "locked" would stand between a.png and sub, but the
  // folder's failure is reported after all of them.
  EXPECT_EQ(lines[3], locked.string() + ": failed: cannot read folder: Permission denied");
}

// `message` is the expected error without the program name in front and the newline at the end,
// which the test adds.
struct UsageCase {
  std::vector<std::string> arguments;
  const char* message;
  // GoogleTest finds this by argument lookup and uses it to show the parameter, so a failing case
  // is named by its message rather than by a dump of its bytes.
  friend void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.message; }
};

class CliUsageTest : public testing::TestWithParam<UsageCase> {};

TEST_P(CliUsageTest, ExitsWithTwoAndOneLine) {
  const CliResult result = run(GetParam().arguments);
  EXPECT_EQ(result.status, kExitUsage);
  // The whole stream is compared, so neither a summary nor a usage text may follow the error.
  // Output stays empty, which shows that no file was tried: a.png does not exist and would have
  // given a line.
  EXPECT_EQ(result.err, std::string("photo_scaler_cli: ") + GetParam().message + "\n");
  EXPECT_EQ(result.out, "");
}

// An empty item spoils the whole list, and the message quotes the value as it was typed, not just
// the bad part. The last case has no arguments at all.
INSTANTIATE_TEST_SUITE_P(Cases, CliUsageTest,
                         testing::Values(UsageCase{{"--foo", "a.png"}, "unknown option '--foo'"},
                                         UsageCase{{"--width", "abc", "a.png"}, "invalid value 'abc' for --width"},
                                         UsageCase{{"--width", "1920,,640", "a.png"},
                                                   "invalid value '1920,,640' for --width"},
                                         UsageCase{{"--max-size", "0x", "a.png"},
                                                   "invalid size '0x' for --max-size; use 500K, 2M or bytes"},
                                         UsageCase{{}, "no input files"}));

TEST(CliRequestTest, AnswersHelpAndVersion) {
  EXPECT_EQ(run({"--version"}).out, "photo_scaler_cli 0.1.0\n");
  const CliResult help = run({"--help"});
  EXPECT_EQ(help.status, kExitOk);
  EXPECT_TRUE(help.out.starts_with("usage: photo_scaler_cli ")) << help.out;
}

// The built program, run twice over a folder as a script would: the summary goes to the error
// stream, so the result lines stay clean.
TEST(CliProgramTest, WalksAFolderAndNamesWhatItPassedOver) {
  TempDir folder;
  std::filesystem::create_directories(folder / "in" / "deep");
  testing_support::writeBytes(folder / "in" / "deep" / "a.png", pngOf(40, 40));
  // The single quotes keep a path with spaces in one piece for the shell. `2>` empties err.txt at
  // the start of each run, so after the loop it holds the messages of the second run alone.
  const std::string command = std::string(PHOTO_SCALER_CLI_PATH) + " --json --width 20 -r '" + (folder / "in").string() +
                              "' 2>'" + (folder / "err.txt").string() + "'";
  for (int run = 0; run < 2; ++run) {
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    // `ch` is an int so that EOF stays distinct from every byte. The pipe is read to its end
    // before pclose, so the program can finish writing.
    for (int ch; (ch = std::fgetc(pipe)) != EOF;) out += static_cast<char>(ch);
    const int status = ::pclose(pipe);
    // pclose returns a wait status, not an exit status. WEXITSTATUS has a meaning only if the
    // program ended by itself, so this must hold first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const auto lines = linesOf(out);
    // One line in both runs: in the second, a_20x20.png lies beside the original and is passed
    // over.
    ASSERT_EQ(lines.size(), 1u) << out;
    EXPECT_EQ(nlohmann::json::parse(lines[0])["path"], (folder / "in" / "deep" / "a.png").string());
  }
  const std::vector<std::uint8_t> err = testing_support::readBytes(folder / "err.txt");
  EXPECT_EQ(std::string(err.begin(), err.end()),
            "photo_scaler_cli: passed over 1 earlier output of this tool (--include-outputs takes them):\n  " +
                (folder / "in" / "deep" / "a_20x20.png").string() + "\n" +
                "photo_scaler_cli: 1 resized, 0 kept, 0 failed\n");
  EXPECT_TRUE(std::filesystem::exists(folder / "in" / "deep" / "a_20x20 (2).png"));
}

// The built program, as a shell starts it: exit status and streams.
TEST(CliProgramTest, ReportsItsExitStatus) {
  TempDir folder;
  testing_support::writeBytes(folder / "a.png", pngOf(40, 40));
  // `arguments` is pasted into a shell command, so it may hold quotes and redirections. `out` is
  // only the beginning of the expected output, which lets a case leave out the file size that
  // follows.
  struct Case {
    std::string arguments;
    int status;
    std::string out;
  };
  const std::string file = (folder / "a.png").string();
  // The last case mixes a kept file with one that does not exist: the status is 1, and the line of
  // the kept file still comes first.
  for (const Case& c : {Case{"--version", 0, "photo_scaler_cli 0.1.0\n"},
                        Case{"--bogus 2>/dev/null", 2, ""},
                        Case{"--width 20 '" + file + "'", 0, file + ": 40×40 → 20×20 · "},
                        Case{"--mode fit '" + file + "' '" + file + ".gone'", 1, file + ": 40×40 · already fits — kept\n"}}) {
    FILE* pipe = ::popen((std::string(PHOTO_SCALER_CLI_PATH) + " " + c.arguments).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    for (int ch; (ch = std::fgetc(pipe)) != EOF;) out += static_cast<char>(ch);
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << c.arguments;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.arguments;
    EXPECT_TRUE(out.starts_with(c.out)) << c.arguments << "\n" << out;
  }
}

}  // namespace
}  // namespace photo_scaler::cli
