// --help and the manual page are read by people and by scripts alike: any change to them, even of a
// space, shows here, and is taken on purpose by writing the new text over the one in tests/golden.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "arguments.h"
#include "testing/testdata.h"

namespace photo_scaler::cli {
namespace {

namespace fs = std::filesystem;

// The manual page's version field, as the golden file has it, so that a new version number is no
// change of the text.
constexpr const char* kVersion = "@VERSION@";

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (!text.empty() && text.back() != '\n') lines.back() += "  (no new line at the end)";
  return lines;
}

// The one stretch where the two differ, as a unified diff shows it, with two lines around it.
std::string differenceOf(const std::string& expected, const std::string& actual) {
  const std::vector<std::string> was = linesOf(expected), is = linesOf(actual);
  std::size_t first = 0;
  while (first < was.size() && first < is.size() && was[first] == is[first]) ++first;
  std::size_t wasEnd = was.size(), isEnd = is.size();
  while (wasEnd > first && isEnd > first && was[wasEnd - 1] == is[isEnd - 1]) --wasEnd, --isEnd;
  constexpr std::size_t kContext = 2, kMostLines = 40;
  std::ostringstream out;
  out << "@@ line " << first + 1 << " @@\n";
  for (std::size_t i = first - std::min(first, kContext); i < first; ++i) out << ' ' << was[i] << '\n';
  for (std::size_t i = first; i < wasEnd && i < first + kMostLines; ++i) out << '-' << was[i] << '\n';
  for (std::size_t i = first; i < isEnd && i < first + kMostLines; ++i) out << '+' << is[i] << '\n';
  for (std::size_t i = wasEnd; i < was.size() && i < wasEnd + kContext; ++i) out << ' ' << was[i] << '\n';
  return out.str();
}

struct GoldenCase {
  const char* file;
  std::function<std::string()> text;
  friend void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.file; }
};

class GoldenText : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenText, IsTheKeptTextByteForByte) {
  const fs::path golden = fs::path(PHOTO_SCALER_CLI_GOLDEN_DIR) / GetParam().file;
  const std::vector<std::uint8_t> bytes = testing_support::readBytes(golden);
  const std::string expected(bytes.begin(), bytes.end());
  const std::string actual = GetParam().text();
  if (actual == expected) return;
  // The text as it is now, beside the test, to look at or to copy over the kept one.
  const fs::path now = fs::current_path() / (std::string("now_") + GetParam().file);
  testing_support::writeBytes(now, std::vector<std::uint8_t>(actual.begin(), actual.end()));
  ADD_FAILURE() << GetParam().file << " differs from " << golden << " (- kept, + now):\n"
                << differenceOf(expected, actual) << "The whole text now: " << now
                << "; where the change is meant, copy it over the kept one.";
}

INSTANTIATE_TEST_SUITE_P(
    HelpAndManualPage, GoldenText,
    testing::Values(GoldenCase{"help.txt", [] { return usageText(); }},
                    GoldenCase{"photo_scaler_cli.1", [] { return manPage(kVersion); }}),
    [](const testing::TestParamInfo<GoldenCase>& info) { return info.index == 0 ? "Help" : "ManualPage"; });

}  // namespace
}  // namespace photo_scaler::cli
