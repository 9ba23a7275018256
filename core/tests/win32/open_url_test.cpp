/*
 * Checks how openUrl settles its Completion on Windows: with an error for a target the shell
 * refuses or a link that is not UTF-8, without one for a program the shell can start. The tests
 * turn each outcome into text through errorOf, so success and failure both compare as plain
 * strings.
 */
#include "platform/open_url.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>
#include <string>

namespace mornel {
namespace {

std::string errorOf(const Completion& completion) {
  try {
    completion.get();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "no error";
}

TEST(OpenUrlTest, TargetTheShellCannotFindFailsWithTheLinkAndTheCode) {
  const std::string target = "C:\\no such folder\\missing.txt";
  const Completion completion = openUrl(target);
  ASSERT_TRUE(completion.ready()) << "the shell answers before openUrl returns";
  // ShellExecuteW signals failure with a value of 32 or less; 2 is its code for a file not found.
  EXPECT_EQ(errorOf(completion), "ShellExecuteW failed for \"C:\\no such folder\\missing.txt\" (code 2)");
}

TEST(OpenUrlTest, TargetTheShellAcceptsCompletes) {
  // A program that starts and ends without a window of its own stands in for a browser.
  wchar_t system[MAX_PATH] = {};
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
  const std::wstring program = std::wstring(system) + L"\\hostname.exe";
  const Completion completion = openUrl(std::string(program.begin(), program.end()));
  ASSERT_TRUE(completion.ready());
  EXPECT_EQ(errorOf(completion), "no error");
}

TEST(OpenUrlTest, LinkThatIsNotUtf8FailsBeforeReachingTheShell) {
  // The byte C3 opens a two-byte UTF-8 sequence that the end of the string cuts short.
  EXPECT_EQ(errorOf(openUrl("https://example.org/\xC3")),
            "not a valid UTF-8 link: \"https://example.org/\xC3\"");
}

}  // namespace
}  // namespace mornel
