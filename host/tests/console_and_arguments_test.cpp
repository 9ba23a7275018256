/*
 * Checks the splitting of a command line and the conversion of UTF-16 to UTF-8 with two tables of
 * cases. Each table feeds one parameterised test that compares a single call with the expected
 * value. The inputs are literals, so the process's own command line and console play no part.
 */
#include "console_and_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

struct CommandLineCase {
  // Becomes part of the test's name, so it must be unique in its table and hold only letters,
  // digits and underscores.
  const char* name;
  const wchar_t* commandLine;
  std::vector<std::string> expected;
};

class ArgumentsOfCommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(ArgumentsOfCommandLineTest, SplitsAsWindowsDoesAndLeavesOutTheProgram) {
  EXPECT_EQ(ArgumentsOfCommandLine(GetParam().commandLine), GetParam().expected);
}

// A quoted program path with a space still counts as one entry and is dropped, and an empty pair
// of quotes counts as an argument: a "" c gives three, not two.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ArgumentsOfCommandLineTest,
    ::testing::Values(CommandLineCase{"program_only", L"\"C:\\Program Files\\photo_scaler.exe\"", {}},
                      CommandLineCase{"quoted_space", L"photo_scaler.exe a \"b c\"", {"a", "b c"}},
                      CommandLineCase{"empty_quoted", L"photo_scaler.exe a \"\" c", {"a", "", "c"}},
                      // U+1F600, a surrogate pair in UTF-16, is four bytes in UTF-8.
                      CommandLineCase{"surrogate_pair", L"photo_scaler.exe \U0001F600", {"\xF0\x9F\x98\x80"}},
                      // An unpaired high surrogate empties its own argument and no other.
                      CommandLineCase{
                          "lone_high_surrogate", L"photo_scaler.exe a x\xD800 c", {"a", "", "c"}}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

struct WideTextCase {
  const char* name;
  const wchar_t* text;
  std::string expected;
};

class WideToUtf8Test : public ::testing::TestWithParam<WideTextCase> {};

TEST_P(WideToUtf8Test, ConvertsValidTextAndEmptiesEverythingElse) {
  EXPECT_EQ(WideToUtf8(GetParam().text), GetParam().expected);
}

// Null, empty and invalid text all give the same empty string, so a caller cannot tell them apart.
// The swapped pair fails because a low surrogate is only valid right after a high one. The
// expected bytes of the emoji case are split before the b, which is a hex digit and would
// otherwise be read as part of the \x80 escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, WideToUtf8Test,
    ::testing::Values(WideTextCase{"null", nullptr, ""}, WideTextCase{"empty", L"", ""},
                      WideTextCase{"ascii", L"b c", "b c"},
                      WideTextCase{"two_byte", L"Ume\u00e5", "Ume\xC3\xA5"},
                      WideTextCase{"three_byte", L"\u65e5\u672c", "\xE6\x97\xA5\xE6\x9C\xAC"},
                      WideTextCase{"surrogate_pair", L"a\U0001F600b",
                                   "a\xF0\x9F\x98\x80"
                                   "b"},
                      WideTextCase{"lone_high_surrogate", L"x\xD800", ""},
                      WideTextCase{"lone_low_surrogate", L"\xDC00y", ""},
                      WideTextCase{"swapped_pair", L"\xDE00\xD83D", ""}),
    [](const ::testing::TestParamInfo<WideTextCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host
