#include "platform/open_url.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "testing/testdata.h"

namespace mornel {
namespace {

// Runs the test with a PATH that holds only a folder of fake programs.
class OpenUrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    savedPath_ = path != nullptr ? path : "";
    setenv("PATH", folder_.path().c_str(), 1);
  }
  void TearDown() override { setenv("PATH", savedPath_.c_str(), 1); }

  // A fake xdg-open that writes each argument on a line of "arguments" and ends with `exitStatus`.
  void installFakeOpener(int exitStatus) {
    const auto script = folder_ / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"${0%/*}/arguments\"\nexit " << exitStatus
                          << "\n";
    chmod(script.c_str(), 0755);
  }

  std::string recordedArguments() const {
    std::ifstream in(folder_ / "arguments");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static std::string errorOf(const Completion& completion) {
    try {
      completion.get();
    } catch (const std::exception& error) {
      return error.what();
    }
    return "no error";
  }

  testing_support::TempDir folder_;
  std::string savedPath_;
};

TEST_F(OpenUrlTest, LinkReachesTheOpenerAsOneArgumentUntouchedByAnyShell) {
  installFakeOpener(0);
  // Through a shell, the space, "&", ";", quotes and $() would split or run parts of it.
  const std::string url = "https://example.org/a b?x=1&y=$(echo no);z='q'";
  EXPECT_NO_THROW(openUrl(url).get());
  EXPECT_EQ(recordedArguments(), url + "\n");
}

TEST_F(OpenUrlTest, OpenerThatRefusesFailsTheCompletionNamingTheLink) {
  installFakeOpener(3);
  EXPECT_EQ(errorOf(openUrl("https://example.org/")),
            "xdg-open failed for \"https://example.org/\" (exit status 3)");
}

TEST_F(OpenUrlTest, MissingOpenerFailsAtOnce) {
  const Completion completion = openUrl("https://example.org/");
  ASSERT_TRUE(completion.ready());
  EXPECT_EQ(errorOf(completion),
            "cannot start xdg-open for \"https://example.org/\": No such file or directory");
}

}  // namespace
}  // namespace mornel
