#include "cli_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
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

CliResult run(std::vector<std::string> arguments, bool showProgress = false, bool interrupted = false) {
  std::ostringstream out;
  std::ostringstream err;
  Terminal terminal{out, err, showProgress, [interrupted] { return interrupted; }};
  const int status = runCli(arguments, terminal);
  return {status, out.str(), err.str()};
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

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
  const CliResult result = run({"--mode", "fit", "--width", "200", "--height", "200", path("big.png"), path("small.png")});
  EXPECT_EQ(result.status, kExitOk) << result.err;
  const auto lines = linesOf(result.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with(path("big.png") + ": 400×300 → 200×150 · ")) << lines[0];
  EXPECT_EQ(lines[1], path("small.png") + ": 100×50 · already fits — kept");
  EXPECT_TRUE(std::filesystem::exists(folder / "big_200x150.png"));
  EXPECT_EQ(result.err, "");
}

TEST_F(CliRunTest, FailsWithOneWhenAnyFileFailed) {
  const CliResult result = run({path("small.png"), path("gone.png")});
  EXPECT_EQ(result.status, kExitSomeFailed);
  EXPECT_EQ(linesOf(result.out).back(), path("gone.png") + ": File not found");
}

TEST_F(CliRunTest, WritesJsonLines) {
  const CliResult result = run({"--json", "--percent=50", "--mode=percent", path("big.png"), path("gone.png")});
  const auto lines = linesOf(result.out);
  ASSERT_EQ(lines.size(), 2u);
  const auto resized = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(resized["ok"], true);
  EXPECT_EQ(resized["newWidth"], 200);
  EXPECT_EQ(resized["output"], path("big_200x150.png"));
  EXPECT_EQ(resized["error"], nullptr);
  const auto missing = nlohmann::json::parse(lines[1]);
  EXPECT_EQ(missing["error"], "missing");
  EXPECT_EQ(missing["output"], nullptr);
}

TEST_F(CliRunTest, ShowsProgressOnTheErrorStreamAndErasesIt) {
  const CliResult result = run({path("big.png"), path("small.png")}, true);
  EXPECT_NE(result.err.find("[1/2] big.png"), std::string::npos);
  EXPECT_NE(result.err.find("[2/2] small.png"), std::string::npos);
  EXPECT_TRUE(result.err.ends_with("\r\x1b[K"));
}

TEST_F(CliRunTest, AnInterruptionStopsTheRunAndReportsWhatWasDone) {
  const std::vector<std::string> files(40, path("big.png"));
  const CliResult result = run(files, false, true);
  EXPECT_EQ(result.status, kExitInterrupted);
  EXPECT_LT(linesOf(result.out).size(), files.size());
  EXPECT_TRUE(result.err.starts_with("photo_scaler_cli: interrupted after ")) << result.err;
}

struct UsageCase {
  std::vector<std::string> arguments;
  const char* message;
  friend void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.message; }
};

class CliUsageTest : public testing::TestWithParam<UsageCase> {};

TEST_P(CliUsageTest, ExitsWithTwoAndOneLine) {
  const CliResult result = run(GetParam().arguments);
  EXPECT_EQ(result.status, kExitUsage);
  EXPECT_EQ(result.err, std::string("photo_scaler_cli: ") + GetParam().message + "\n");
  EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, CliUsageTest,
                         testing::Values(UsageCase{{"--foo", "a.png"}, "unknown option '--foo'"},
                                         UsageCase{{"--width", "abc", "a.png"}, "invalid value 'abc' for --width"},
                                         UsageCase{{}, "no input files"}));

TEST(CliRequestTest, AnswersHelpAndVersion) {
  EXPECT_EQ(run({"--version"}).out, "photo_scaler_cli 0.1.0\n");
  const CliResult help = run({"--help"});
  EXPECT_EQ(help.status, kExitOk);
  EXPECT_TRUE(help.out.starts_with("usage: photo_scaler_cli ")) << help.out;
}

// The built program, as a shell starts it: exit status and streams.
TEST(CliProgramTest, ReportsItsExitStatus) {
  TempDir folder;
  testing_support::writeBytes(folder / "a.png", pngOf(40, 40));
  struct Case {
    std::string arguments;
    int status;
    std::string out;
  };
  const std::string file = (folder / "a.png").string();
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
