/*
 * Pins the exact output of textLine, jsonLine and escapedName for hand-made outcomes; no picture
 * is read or resized. Small builders supply the typical outcomes and several tests share them, so
 * a changed number in a builder changes the expected strings in more than one place. Text lines
 * are compared whole, while JSON is compared whole, by fragment or after parsing, depending on
 * whether order, one value or single fields matter.
 */
#include "result_lines.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ostream>
#include <string>

namespace photo_scaler::cli {
namespace {

// Fields not named here keep their defaults, which the JSON test sees as zero sizes and a null
// output.
ResizeOutcome failed(OutcomeKind kind, std::string message = "") {
  return {.path = "p.jpg", .kind = kind, .message = std::move(message)};
}

// Gives both units and the percentage something to show: 2500000 bytes read as 2.5 MB, 600000 as
// 600.0 KB, and 600000 / 2500000 = 24% left, hence −76%.
ResizeOutcome resized() {
  return {"p.jpg", OutcomeKind::resized, 2500000, 600000, 4000, 3000, 1920, 1440, "", "p_1920x1440.jpg"};
}

ResizeOutcome kept() { return {"p.jpg", OutcomeKind::unchanged, 1234, 1234, 800, 600, 800, 600, "", std::nullopt}; }

// Carries an output path although nothing was written: it names the file that was already there,
// and the JSON test expects it.
ResizeOutcome skipped() {
  return {"p.jpg", OutcomeKind::skipped, 2500000, 610000, 4000, 3000, 1920, 1440, "", "p_1920x1440.jpg"};
}

// The new size, 15300, exceeds the old 12000, and there is no output path because the original
// stays.
ResizeOutcome larger() { return {"p.jpg", OutcomeKind::larger, 12000, 15300, 800, 600, 400, 300, "", std::nullopt}; }

ResizeOutcome withDatesNotKept(ResizeOutcome outcome) {
  outcome.datesNotKept = "Operation not permitted";
  return outcome;
}

// GoogleTest finds PrintTo by argument-dependent lookup and names a failing case by its text
// instead of dumping the struct's bytes.
struct LineCase {
  ResizeOutcome outcome;
  const char* text;
  friend void PrintTo(const LineCase& c, std::ostream* out) { *out << c.text; }
};

class TextLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(TextLineTest, SaysWhatHappened) { EXPECT_EQ(textLine(GetParam().outcome), GetParam().text); }

// The kind picks the wording, not the message: kind missing reads "File not found", while kind
// failed with the message "missing" reads "failed: missing".
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLineTest,
    testing::Values(LineCase{resized(), "p.jpg: 4000×3000 → 1920×1440 · 2.5 MB → 600.0 KB · −76%"},
                    LineCase{kept(), "p.jpg: 800×600 · already fits — kept"},
                    LineCase{skipped(), "p.jpg: 4000×3000 → 1920×1440 · output exists — skipped"},
                    LineCase{larger(),
                             "p.jpg: 800×600 → 400×300 · kept — the new file would be larger (12.0 KB → 15.3 KB)"},
                    LineCase{withDatesNotKept(resized()),
                             "p.jpg: 4000×3000 → 1920×1440 · 2.5 MB → 600.0 KB · −76% · the original's dates could "
                             "not be kept: Operation not permitted"},
                    LineCase{failed(OutcomeKind::missing), "p.jpg: File not found"},
                    LineCase{failed(OutcomeKind::unsupported), "p.jpg: Not a supported image — skipped"},
                    LineCase{failed(OutcomeKind::failed, "missing"), "p.jpg: failed: missing"},
                    LineCase{failed(OutcomeKind::failed, "invalid BMP: RLE run past end of row"),
                             "p.jpg: failed: invalid BMP: RLE run past end of row"}));

TEST(JsonLineTest, HoldsEveryFieldInOrder) {
  // Compared as raw text, because a parsed nlohmann::json object sorts its keys and would hide a
  // change of order.
  EXPECT_EQ(jsonLine(resized()),
            R"({"path":"p.jpg","ok":true,"oldBytes":2500000,"newBytes":600000,"oldWidth":4000,"oldHeight":3000,)"
            R"("newWidth":1920,"newHeight":1440,"unchanged":false,"skipped":false,"error":null,)"
            R"("output":"p_1920x1440.jpg"})");
  EXPECT_EQ(jsonLine(failed(OutcomeKind::missing)),
            R"({"path":"p.jpg","ok":false,"oldBytes":0,"newBytes":0,"oldWidth":0,"oldHeight":0,)"
            R"("newWidth":0,"newHeight":0,"unchanged":false,"skipped":false,"error":"missing","output":null})");
  // A larger result still counts as ok with a null error; the added "kept" key after "output" is
  // what tells it from the rest.
  EXPECT_EQ(jsonLine(larger()),
            R"({"path":"p.jpg","ok":true,"oldBytes":12000,"newBytes":15300,"oldWidth":800,"oldHeight":600,)"
            R"("newWidth":400,"newHeight":300,"unchanged":false,"skipped":false,"error":null,"output":null,)"
            R"("kept":"larger"})");
  EXPECT_EQ(jsonLine(withDatesNotKept(resized())),
            R"({"path":"p.jpg","ok":true,"oldBytes":2500000,"newBytes":600000,"oldWidth":4000,"oldHeight":3000,)"
            R"("newWidth":1920,"newHeight":1440,"unchanged":false,"skipped":false,"error":null,)"
            R"("output":"p_1920x1440.jpg","datesNotKept":"Operation not permitted"})");
}

TEST(JsonLineTest, ErrorIsTheCodeOrTheFailuresMessage) {
  const struct {
    ResizeOutcome outcome;
    const char* error;
  } cases[] = {
      {failed(OutcomeKind::unsupported), R"("error":"unsupported")"},
      {failed(OutcomeKind::failed, "cannot read p.jpg"), R"("error":"cannot read p.jpg")"},
      {kept(), R"("unchanged":true,"skipped":false,"error":null)"},
      {skipped(), R"("unchanged":false,"skipped":true,"error":null,"output":"p_1920x1440.jpg")"},
  };
  // The fragment is streamed so that a failure tells which row of the loop it came from.
  for (const auto& c : cases) EXPECT_NE(jsonLine(c.outcome).find(c.error), std::string::npos) << c.error;
}

TEST(JsonLineTest, KeepsUnicodeAndReplacesBytesThatAreNotUtf8) {
  ResizeOutcome outcome = failed(OutcomeKind::missing);
  outcome.path = "фото \"1\".jpg";
  EXPECT_NE(jsonLine(outcome).find(R"("path":"фото \"1\".jpg")"), std::string::npos);
  // E9 opens a three-byte UTF-8 sequence that "." cannot continue, so that one byte becomes EF BF
  // BD, the encoding of U+FFFD. A hex escape in a C++ literal swallows every hex digit after it,
  // so the next character must not be 0-9 or a-f.
  outcome.path = "caf\xe9.jpg";
  EXPECT_NE(jsonLine(outcome).find("\"path\":\"caf\xef\xbf\xbd.jpg\""), std::string::npos);
}

// Two names that differ only in bytes that are not UTF-8 show the same "path"; their hex tells them
// apart, and a name that is valid UTF-8, U+FFFD itself included, has none.
TEST(JsonLineTest, ANameThatIsNotUtf8ComesWithItsBytesInHex) {
  ResizeOutcome outcome = resized();
  // Changes the captured outcome on each call, so both paths must be passed every time; parsing
  // lets the checks below look at single keys.
  const auto fields = [&](const std::string& path, const std::string& output) {
    outcome.path = path;
    outcome.outputPath = output;
    return nlohmann::json::parse(jsonLine(outcome));
  };
  const auto e9 = fields("caf\xe9.jpg", "caf\xe9_1920x1440.jpg");
  const auto ff = fields("caf\xff.jpg", "caf\xff_1920x1440.jpg");
  EXPECT_EQ(e9["path"], ff["path"]);
  // 63 61 66 is "caf", e9 the stray byte and 2e 6a 70 67 ".jpg": the hex covers the whole name,
  // not just the bad byte.
  EXPECT_EQ(e9["pathHex"], "636166e92e6a7067");
  EXPECT_EQ(ff["pathHex"], "636166ff2e6a7067");
  EXPECT_EQ(ff["outputHex"], "636166ff5f3139323078313434302e6a7067");
  const auto replacement = fields("caf\uFFFD.jpg", "out.jpg");
  EXPECT_FALSE(replacement.contains("pathHex"));
  EXPECT_FALSE(replacement.contains("outputHex"));
}

// Prints the escaped form, so the raw control bytes of name do not reach the test log through the
// parameter.
struct NameCase {
  const char* name;
  const char* shown;
  friend void PrintTo(const NameCase& c, std::ostream* out) { *out << c.shown; }
};

class EscapedNameTest : public testing::TestWithParam<NameCase> {};

// What a terminal receives for a name: never a control byte, so never a command.
TEST_P(EscapedNameTest, QuotesControlBytesAsLsDoes) { EXPECT_EQ(escapedName(GetParam().name), GetParam().shown); }

// One byte that needs escaping makes the whole name quoted: plain runs go in '...', the byte in
// $'...', so "a\nb.jpg" becomes 'a', $'\n' and 'b.jpg' side by side. A space alone leaves the name
// bare. C2 9B is valid UTF-8 but encodes the control character U+009B, so both bytes are written
// in octal, 302 and 233.
INSTANTIATE_TEST_SUITE_P(
    Names, EscapedNameTest,
    testing::Values(NameCase{"plain name.jpg", "plain name.jpg"}, NameCase{"фото 1.jpg", "фото 1.jpg"},
                    NameCase{"a\nb.jpg", "'a'$'\\n''b.jpg'"},
                    NameCase{"\x1b]0;title\x07.jpg", "$'\\033'']0;title'$'\\a''.jpg'"},
                    NameCase{"it's\t.jpg", "'it'\\''s'$'\\t''.jpg'"}, NameCase{"caf\xe9.jpg", "'caf'$'\\351''.jpg'"},
                    NameCase{"c1 \xc2\x9b.jpg", "'c1 '$'\\302'$'\\233''.jpg'"},
                    NameCase{"\x7f", "$'\\177'"}));

TEST(TextLineNames, AreEscapedOnlyWhenAsked) {
  // The message repeats the file name, line break included, so escaping the path alone would still
  // let a raw control byte through.
  ResizeOutcome outcome = failed(OutcomeKind::failed, "cannot test: Permission denied [x\ny.jpg]");
  outcome.path = "x\ny.jpg";
  EXPECT_EQ(textLine(outcome), "x\ny.jpg: failed: cannot test: Permission denied [x\ny.jpg]");
  EXPECT_EQ(textLine(outcome, WriteMode::write, NameStyle::escaped),
            "'x'$'\\n''y.jpg': failed: 'cannot test: Permission denied [x'$'\\n''y.jpg]'");
  // In a dry run the output name is printed too and is escaped on its own, apart from the path.
  ResizeOutcome planned = resized();
  planned.path = "\x1b.jpg";
  planned.outputPath = "\x1b_1920x1440.jpg";
  EXPECT_EQ(textLine(planned, WriteMode::dryRun, NameStyle::escaped),
            "$'\\033''.jpg': 4000×3000 → 1920×1440 · would write $'\\033''_1920x1440.jpg'");
}

}  // namespace
}  // namespace photo_scaler::cli
