#include "result_lines.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace photo_scaler::cli {
namespace {

ResizeOutcome failed(OutcomeKind kind, std::string message = "") {
  return {.path = "p.jpg", .kind = kind, .message = std::move(message)};
}

ResizeOutcome resized() {
  return {"p.jpg", OutcomeKind::resized, 2500000, 600000, 4000, 3000, 1920, 1440, "", "p_1920x1440.jpg"};
}

ResizeOutcome kept() { return {"p.jpg", OutcomeKind::unchanged, 1234, 1234, 800, 600, 800, 600, "", std::nullopt}; }

struct LineCase {
  ResizeOutcome outcome;
  const char* text;
  friend void PrintTo(const LineCase& c, std::ostream* out) { *out << c.text; }
};

class TextLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(TextLineTest, SaysWhatHappened) { EXPECT_EQ(textLine(GetParam().outcome), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Cases, TextLineTest,
    testing::Values(LineCase{resized(), "p.jpg: 4000×3000 → 1920×1440 · 2.5 MB → 600.0 KB · −76%"},
                    LineCase{kept(), "p.jpg: 800×600 · already fits — kept"},
                    LineCase{failed(OutcomeKind::missing), "p.jpg: File not found"},
                    LineCase{failed(OutcomeKind::unsupported), "p.jpg: Not a supported image — skipped"},
                    LineCase{failed(OutcomeKind::failed, "missing"), "p.jpg: failed: missing"},
                    LineCase{failed(OutcomeKind::failed, "invalid BMP: RLE run past end of row"),
                             "p.jpg: failed: invalid BMP: RLE run past end of row"}));

TEST(JsonLineTest, HoldsEveryFieldInOrder) {
  EXPECT_EQ(jsonLine(resized()),
            R"({"path":"p.jpg","ok":true,"oldBytes":2500000,"newBytes":600000,"oldWidth":4000,"oldHeight":3000,)"
            R"("newWidth":1920,"newHeight":1440,"unchanged":false,"error":null,"output":"p_1920x1440.jpg"})");
  EXPECT_EQ(jsonLine(failed(OutcomeKind::missing)),
            R"({"path":"p.jpg","ok":false,"oldBytes":0,"newBytes":0,"oldWidth":0,"oldHeight":0,)"
            R"("newWidth":0,"newHeight":0,"unchanged":false,"error":"missing","output":null})");
}

TEST(JsonLineTest, ErrorIsTheCodeOrTheFailuresMessage) {
  const struct {
    ResizeOutcome outcome;
    const char* error;
  } cases[] = {
      {failed(OutcomeKind::unsupported), R"("error":"unsupported")"},
      {failed(OutcomeKind::failed, "cannot read p.jpg"), R"("error":"cannot read p.jpg")"},
      {kept(), R"("unchanged":true,"error":null)"},
  };
  for (const auto& c : cases) EXPECT_NE(jsonLine(c.outcome).find(c.error), std::string::npos) << c.error;
}

TEST(JsonLineTest, KeepsUnicodeAndReplacesBytesThatAreNotUtf8) {
  ResizeOutcome outcome = failed(OutcomeKind::missing);
  outcome.path = "фото \"1\".jpg";
  EXPECT_NE(jsonLine(outcome).find(R"("path":"фото \"1\".jpg")"), std::string::npos);
  outcome.path = "caf\xe9.jpg";
  EXPECT_NE(jsonLine(outcome).find("\"path\":\"caf\xef\xbf\xbd.jpg\""), std::string::npos);
}

}  // namespace
}  // namespace photo_scaler::cli
