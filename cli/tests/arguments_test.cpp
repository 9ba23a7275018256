/*
 * Checks how a command line becomes either an Invocation to carry out or a UsageError to show. Two
 * tables drive the work: one pairs arguments with the complete Options they must give, the other
 * pairs bad arguments with the exact message. Small helpers build the expected Options from
 * default values, so a row using them states little beyond what differs from the defaults. Plain
 * tests cover the usage text and the requests that need no input file. The tests share no state,
 * so they can run in any order.
 */
#include "arguments.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace photo_scaler::cli {
namespace {

// Overwrites the file list with the single "a.jpg" that many rows pass. Taking the options by
// value lets a row hand in a braced initializer. Rows whose files differ spell out the whole
// Options instead.
Options withFiles(Options options) {
  options.files = {"a.jpg"};
  return options;
}

// Expected options for a list of sizes: the first size stands in `resize` itself and only the
// further ones in `moreSizes`. "1920,1280,640" as widths is thus width 1920, here the default,
// plus two entries. An entry is width, height, percent, and the values its list does not set are
// filled in, as in {1280, 1080, 50}.
Options withSizes(ResizeOptions resize, std::vector<SizeValues> moreSizes) {
  resize.moreSizes = std::move(moreSizes);
  // The braces make an Options whose first member is `resize`; its other members keep their
  // defaults.
  return withFiles({resize});
}

// Expected options for a recursive run over "a.jpg". The caller names the treatment of earlier
// outputs each time, because -r alone must give `skip` and only --include-outputs turns it into
// `include`.
Options walkingFolders(EarlierOutputs earlierOutputs) {
  Options options = withFiles({});
  options.recursive = true;
  options.earlierOutputs = earlierOutputs;
  return options;
}

// One accepted command line. `expected` is compared as a whole, so it must also hold what the
// parser derives, such as a mode implied by the sizes given.
struct ParseCase {
  const char* what;
  std::vector<std::string> arguments;
  Options expected;
  // GoogleTest finds this friend through the argument's type and prints the label in place of the
  // raw bytes of the struct.
  friend void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.what; }
};

// Empty, as TEST_P only needs a fixture class that carries the parameter type.
class ParseArgumentsTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseArgumentsTest, ReadsTheOptions) {
  const ParseCase& c = GetParam();
  const auto parsed = parseArguments(c.arguments);
  // Must stay an ASSERT: the std::get calls below throw when the variant holds the other type. The
  // std::get<UsageError> in the message is evaluated only when the assertion fails, which is when
  // that type is held.
  ASSERT_TRUE(std::holds_alternative<Invocation>(parsed)) << c.what << ": " << std::get<UsageError>(parsed).message;
  EXPECT_EQ(std::get<Invocation>(parsed).request, Request::run) << c.what;
  // Comparing the whole Options also catches an argument that changes a field it should leave
  // alone.
  EXPECT_EQ(std::get<Invocation>(parsed).options, c.expected) << c.what;
}

// Unstated modes follow from the sizes: a height alone gives height mode, a percent alone percent
// mode, width with height fit mode. Percent with height stays at the default width mode, as do all
// three together in the limits rows. Values outside a range move to its nearest end: height -7
// becomes 1, and 99999999999999999999999 becomes 20000. In percent mode "50,500" leaves the
// default 50 first and adds one entry with 400. Positional initializers run mode, width, height,
// percent, quality, so reordering those fields would change what the rows mean.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseArgumentsTest,
    testing::Values(
        ParseCase{"defaults", {"a.jpg"}, withFiles({})},
        ParseCase{"every option", {"--mode", "fit", "--width", "800", "--height", "600", "--percent", "25",
                                   "--quality", "75", "--json", "a.jpg"},
                  withFiles({{ResizeMode::fit, 800, 600, 25, 75}, true, {}})},
        ParseCase{"name=value", {"--mode=percent", "--percent=200", "a.jpg"},
                  withFiles({{ResizeMode::percent, 1920, 1080, 200, 90}, false, {}})},
        ParseCase{"limits below", {"--width", "0", "--height", "-7", "--percent", "0", "--quality", "39", "a.jpg"},
                  withFiles({{ResizeMode::width, 1, 1, 1, 40}, false, {}})},
        ParseCase{"limits above", {"--width", "50000", "--height", "99999999999999999999999", "--percent", "401",
                                   "--quality", "101", "a.jpg"},
                  withFiles({{ResizeMode::width, 20000, 20000, 400, 100}, false, {}})},
        ParseCase{"files keep their order", {"b.png", "--json", "a.png", "b.png"},
                  {{ResizeMode::width, 1920, 1080, 50, 90}, true, {"b.png", "a.png", "b.png"}}},
        ParseCase{"after -- everything is a file", {"--", "--json", "-x.png"},
                  {{ResizeMode::width, 1920, 1080, 50, 90}, false, {"--json", "-x.png"}}},
        ParseCase{"a lone dash is a file", {"-"}, {{ResizeMode::width, 1920, 1080, 50, 90}, false, {"-"}}},
        ParseCase{"walking folders", {"-r", "a.jpg"}, walkingFolders(EarlierOutputs::skip)},
        ParseCase{"walking folders, long name", {"a.jpg", "--recursive"}, walkingFolders(EarlierOutputs::skip)},
        ParseCase{"earlier outputs included", {"--include-outputs", "-r", "a.jpg"},
                  walkingFolders(EarlierOutputs::include)},
        ParseCase{"format, output folder, dry run", {"--format", "webp", "--output-dir=out", "-n", "a.jpg"},
                  withFiles({{.format = OutputFormat::WebP, .outputFolder = {"out"}, .writeMode = WriteMode::dryRun}})},
        ParseCase{"the pixel limit, raised", {"--max-pixels", "3000000000", "a.jpg"},
                  withFiles({{.maxPixels = 3'000'000'000}})},
        ParseCase{"the pixel limit, kept within its range", {"--max-pixels=0", "a.jpg"},
                  withFiles({{.maxPixels = 1}})},
        ParseCase{"resuming", {"--skip-existing", "a.jpg"}, withFiles({.resize = {.skipExisting = true}})},
        ParseCase{"background in either case", {"--background", "#A0b1C2", "a.jpg"},
                  withFiles({{.background = {0xa0, 0xb1, 0xc2}}})},
        ParseCase{"background=value", {"--background=#000000", "a.jpg"}, withFiles({{.background = {0, 0, 0}}})},
        ParseCase{"dates kept", {"--keep-dates", "a.jpg"}, withFiles({{.keepDates = true}})},
        ParseCase{"never larger", {"a.jpg", "--skip-larger"}, withFiles({{.skipLarger = true}})},
        ParseCase{"never enlarged", {"--no-enlarge", "a.jpg"}, withFiles({{.neverEnlarge = true}})},
        ParseCase{"several widths", {"--width", "1920,1280,640", "a.jpg"},
                  withSizes({}, {{1280, 1080, 50}, {640, 1080, 50}})},
        ParseCase{"several percents, each limited", {"--mode", "percent", "--percent", "50,500", "a.jpg"},
                  withSizes({.mode = ResizeMode::percent}, {{1920, 1080, 400}})},
        ParseCase{"fit mode pairs widths and heights", {"--mode", "fit", "--height", "600,300", "--width", "800,400", "a.jpg"},
                  withSizes({ResizeMode::fit, 800, 600}, {{400, 300, 50}})},
        ParseCase{"boxes, fit mode implied", {"--box", "1920x1080,1280x720", "a.jpg"},
                  withSizes({ResizeMode::fit, 1920, 1080}, {{1280, 720, 50}})},
        ParseCase{"a later list replaces an earlier one", {"--width", "800,400,200", "--width=300,100", "a.jpg"},
                  withSizes({.width = 300}, {{100, 1080, 50}})},
        ParseCase{"a list the mode does not read is left", {"--mode", "width", "--height", "600,300", "a.jpg"},
                  withSizes({.height = 600}, {})},
        ParseCase{"a height alone means height mode", {"--height", "600,300", "a.jpg"},
                  withSizes({.mode = ResizeMode::height, .height = 600}, {{1920, 300, 50}})},
        ParseCase{"a percent alone means percent mode", {"a.jpg", "--percent", "25"},
                  withFiles({{.mode = ResizeMode::percent, .percent = 25}})},
        ParseCase{"a width with a height means fit mode", {"--height", "600", "--width", "800", "a.jpg"},
                  withFiles({{ResizeMode::fit, 800, 600}})},
        ParseCase{"a stated mode holds wherever it stands", {"--percent", "25", "a.jpg", "--mode", "width"},
                  withFiles({{.percent = 25}})},
        ParseCase{"sizes of every kind leave the default", {"--percent", "25", "--height", "600", "a.jpg"},
                  withFiles({{.height = 600, .percent = 25}})},
        ParseCase{"a byte limit in thousands", {"--max-size", "500K", "a.jpg"}, withFiles({{.maxBytes = 500'000}})},
        ParseCase{"a byte limit in millions", {"--max-size=2M", "a.jpg"}, withFiles({{.maxBytes = 2'000'000}})},
        ParseCase{"a byte limit in bytes", {"--max-size", "12345", "a.jpg"}, withFiles({{.maxBytes = 12'345}})},
        ParseCase{"a list instead of files", {"--files-from", "-", "-0"},
                  {.filesFrom = "-", .listSeparator = ListSeparator::nul}},
        ParseCase{"a list beside files", {"a.jpg", "--files-from=list.txt"},
                  withFiles({.filesFrom = "list.txt"})}));

// One refused command line. The message doubles as the label in test output, so rows with the same
// message, such as the two for "no input files", are told apart only by their index.
struct ErrorCase {
  std::vector<std::string> arguments;
  const char* message;
  friend void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.message; }
};

class UsageErrorTest : public testing::TestWithParam<ErrorCase> {};

// Pins the complete text, so rewording a message in the parser means changing its row here too.
TEST_P(UsageErrorTest, NamesTheBadArgument) {
  const ErrorCase& c = GetParam();
  const auto parsed = parseArguments(c.arguments);
  // Stops here when the arguments were accepted, since reading the UsageError below would then
  // throw.
  ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << c.message;
  EXPECT_EQ(std::get<UsageError>(parsed).message, c.message);
}

// Number lists are quoted whole, as in '1920,,640', while --box names just the bad piece, '1280'.
// A long flag given a value is reported without it ('--json' for --json=1), but the short -n=1 is
// quoted as typed. In the fit row no --height is given, yet its default counts as one, hence
// "heights: 1". The sizes fail for different reasons: '0' is below one byte, '1.5M' has a dot left
// once the M is cut off, and '99999999999999M' would exceed int64 when multiplied by a million.
INSTANTIATE_TEST_SUITE_P(Cases, UsageErrorTest,
                         testing::Values(ErrorCase{{"--foo", "a.jpg"}, "unknown option '--foo'"},
                                         ErrorCase{{"--json=1", "a.jpg"}, "unknown option '--json'"},
                                         ErrorCase{{"-R", "a.jpg"}, "unknown option '-R'"},
                                         ErrorCase{{"--width", "abc", "a.jpg"}, "invalid value 'abc' for --width"},
                                         ErrorCase{{"--quality=9x", "a.jpg"}, "invalid value '9x' for --quality"},
                                         ErrorCase{{"--percent", "", "a.jpg"}, "invalid value '' for --percent"},
                                         ErrorCase{{"--mode", "Width", "a.jpg"}, "invalid value 'Width' for --mode"},
                                         ErrorCase{{"a.jpg", "--height"}, "option '--height' needs a value"},
                                         ErrorCase{{"--json"}, "no input files"},
                                         ErrorCase{{"--format", "tiff", "a.jpg"},
                                                   "unknown format 'tiff'; use jpeg, png, webp, bmp, heic or avif"},
                                         ErrorCase{{"--output-dir=", "a.jpg"}, "invalid value '' for --output-dir"},
                                         ErrorCase{{"--null", "a.jpg"}, "--null needs --files-from"},
                                         ErrorCase{{"-n=1", "a.jpg"}, "unknown option '-n=1'"},
                                         ErrorCase{{"--background", "red", "a.jpg"},
                                                   "invalid colour 'red' for --background; use #rrggbb"},
                                         ErrorCase{{"--background=#12345", "a.jpg"},
                                                   "invalid colour '#12345' for --background; use #rrggbb"},
                                         ErrorCase{{"--background", "#gggggg", "a.jpg"},
                                                   "invalid colour '#gggggg' for --background; use #rrggbb"},
                                         ErrorCase{{"a.jpg", "--background"}, "option '--background' needs a value"},
                                         ErrorCase{{"--keep-dates=1", "a.jpg"}, "unknown option '--keep-dates'"},
                                         ErrorCase{{"--width", "1920,,640", "a.jpg"},
                                                   "invalid value '1920,,640' for --width"},
                                         ErrorCase{{"--percent", "50,", "a.jpg"}, "invalid value '50,' for --percent"},
                                         ErrorCase{{"--mode", "fit", "--width", "800,400", "a.jpg"},
                                                   "fit mode pairs --width and --height by position; give as many "
                                                   "of each (widths: 2, heights: 1)"},
                                         ErrorCase{{"--box", "1920x1080,1280", "a.jpg"},
                                                   "invalid box '1280' for --box; use WIDTHxHEIGHT"},
                                         ErrorCase{{"--box", "x720", "a.jpg"},
                                                   "invalid box 'x720' for --box; use WIDTHxHEIGHT"},
                                         ErrorCase{{"--max-size", "0x", "a.jpg"},
                                                   "invalid size '0x' for --max-size; use 500K, 2M or bytes"},
                                         ErrorCase{{"--max-size", "0", "a.jpg"},
                                                   "invalid size '0' for --max-size; use 500K, 2M or bytes"},
                                         ErrorCase{{"--max-size", "1.5M", "a.jpg"},
                                                   "invalid size '1.5M' for --max-size; use 500K, 2M or bytes"},
                                         ErrorCase{{"--max-size", "99999999999999M", "a.jpg"},
                                                   "invalid size '99999999999999M' for --max-size; use 500K, 2M or bytes"},
                                         ErrorCase{{}, "no input files"}));

// Keeps the help text in step with the limits and defaults that the parsing rows rely on, such as
// 1-20000 for widths and 40-100 for quality.
TEST(UsageTextTest, GivesEachNumberOptionItsRangeAndDefault) {
  const std::string text = usageText();
  // Adjacent literals join, so the list holds five fragments, one for each option. Line breaks and
  // indentation are part of the match. Some fragments end in the middle of a description, so the
  // wording after them can change freely.
  for (const char* line : {"  --width N[,N...]\n"
                           "                 target width in pixels, 1-20000 (default 1920); a list gives\n"
                           "                 one output for each\n",
                           "  --height N[,N...]\n"
                           "                 target height in pixels, 1-20000 (default 1080); a list gives\n",
                           "  --percent N[,N...]\n"
                           "                 scale in percent, 1-400 (default 50); a list gives one output\n",
                           "  --quality N    JPEG quality, 40-100 (default 90); PNG and BMP stay lossless,\n"
                           "                 and WebP unless --max-size is given\n",
                           "  --max-pixels N\n"
                           "                 the most pixels a file's decoded frames may have together,\n"
                           "                 1-1000000000000 (default 1000000000); every frame of an\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

// A plain TEST may reuse the name ParseArgumentsTest because the parameterized suite is registered
// with its prefix, as Cases/ParseArgumentsTest.
TEST(ParseArgumentsTest, HelpAndVersionNeedNoFiles) {
  // The options before --help are valid but no file follows; without the help request this line
  // would end in "no input files".
  const std::vector<std::string> help = {"--width", "10", "--help"};
  const std::vector<std::string> version = {"--version"};
  // There is no check of the alternative first: if parsing gave a UsageError, std::get would throw
  // and GoogleTest would report the exception as a failure.
  EXPECT_EQ(std::get<Invocation>(parseArguments(help)).request, Request::help);
  EXPECT_EQ(std::get<Invocation>(parseArguments(version)).request, Request::version);
}

}  // namespace
}  // namespace photo_scaler::cli
