/*
 * Checks the texts for a file and for what became of it: the extension badge, the subtitle with
 * its tone, failure messages and codes, percent changes and byte sizes. Most checks are tables run
 * as parameterised tests, whose empty fixture classes carry just the parameter type. Each row's
 * PrintTo gives googletest a readable value in place of raw bytes.
 */
#include "logic/outcome_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace photo_scaler {
namespace {

const AppStrings& english() { return appStringsFor(mornel::MornelLocale::en); }

struct ExtCase {
  const char* path;
  const char* badge;
  friend void PrintTo(const ExtCase& c, std::ostream* out) { *out << c.path; }
};

class ExtTest : public testing::TestWithParam<ExtCase> {};

TEST_P(ExtTest, IsTheLastExtensionUpperCased) { EXPECT_EQ(_ext(GetParam().path), GetParam().badge); }

// The badge is empty when a dot starts the name, ends it, or belongs to a folder, as in /p.d/scan.
// With two extensions the last one counts, so backup.tar.gz gives GZ.
INSTANTIATE_TEST_SUITE_P(Cases, ExtTest,
                         testing::Values(ExtCase{"/p/photo.jpg", "JPG"}, ExtCase{"/p/backup.tar.gz", "GZ"},
                                         ExtCase{"/p/README", ""}, ExtCase{"/p/.hidden", ""},
                                         ExtCase{"/p.d/scan", ""}, ExtCase{"/p/Shot.WebP", "WEBP"},
                                         ExtCase{"/p/trailing.", ""}));

struct SubtitleCase {
  const char* what;
  // Empty stands for a file that has no outcome yet, the "waiting" row.
  std::optional<ResizeOutcome> outcome;
  ToneText subtitle;
  friend void PrintTo(const SubtitleCase& c, std::ostream* out) { *out << c.what; }
};

class SubtitleTest : public testing::TestWithParam<SubtitleCase> {};

TEST_P(SubtitleTest, SaysWhatBecameOfTheFileInItsTone) {
  const SubtitleCase& c = GetParam();
  // _subtitle takes the outcome by pointer, null for a waiting file, so the optional is turned
  // into an address or nullptr here.
  EXPECT_EQ(_subtitle(english(), "/p/photo.jpg", c.outcome ? &*c.outcome : nullptr), c.subtitle);
}

// An outcome without sizes or an output path, for the kinds whose text needs neither.
ResizeOutcome outcomeOf(OutcomeKind kind, std::string message = "") {
  return {.path = "/p/photo.jpg", .kind = kind, .message = std::move(message)};
}

// The percentage in the resized row comes from the bytes: 600000 of 2500000 is 24%, so 76% less.
// The minus, the times sign and the arrows are Unicode characters; an ASCII hyphen or x would not
// match. The failed row carries a message, yet its subtitle is just the word "failed".
INSTANTIATE_TEST_SUITE_P(
    Cases, SubtitleTest,
    testing::Values(
        SubtitleCase{"waiting", std::nullopt, {"JPG", TextTone::muted}},
        SubtitleCase{"resized",
                     ResizeOutcome{"/p/photo.jpg", OutcomeKind::resized, 2500000, 600000, 4000, 3000, 1920, 1440,
                                   "", "/p/photo_1920x1440.jpg"},
                     {"4000\u00d73000 \u2192 1920\u00d71440 \u00b7 2.5 MB \u2192 600.0 KB \u00b7 \u221276%",
                      TextTone::primary}},
        SubtitleCase{"kept",
                     ResizeOutcome{"/p/photo.jpg", OutcomeKind::unchanged, 1234, 1234, 800, 600, 800, 600, "",
                                   std::nullopt},
                     {"800\u00d7600 \u00b7 already fits \u2014 kept", TextTone::muted}},
        SubtitleCase{"skipped",
                     ResizeOutcome{"/p/photo.jpg", OutcomeKind::skipped, 2500000, 610000, 4000, 3000, 1920,
                                   1440, "", "/p/photo_1920x1440.jpg"},
                     {"4000\u00d73000 \u2192 1920\u00d71440 \u00b7 output exists \u2014 skipped",
                      TextTone::muted}},
        SubtitleCase{"kept as larger",
                     ResizeOutcome{"/p/photo.jpg", OutcomeKind::larger, 12000, 15300, 800, 600, 400, 300, "",
                                   std::nullopt},
                     {"800\u00d7600 \u2192 400\u00d7300 \u00b7 kept \u2014 the new file would be larger "
                      "(12.0 KB \u2192 15.3 KB)",
                      TextTone::muted}},
        SubtitleCase{"unsupported", outcomeOf(OutcomeKind::unsupported),
                     {"Not a supported image \u2014 skipped", TextTone::error}},
        SubtitleCase{"missing", outcomeOf(OutcomeKind::missing), {"File not found", TextTone::error}},
        SubtitleCase{"failed, without its message", outcomeOf(OutcomeKind::failed, "invalid PNG: bad CRC"),
                     {"failed", TextTone::error}}));

TEST(OutcomeTextTest, OnlyAFailureHasAMessageAndTheCodesStayAsStored) {
  // Two views of one outcome: failureMessage has a text for the failed kind alone, while error()
  // also gives the fixed codes "missing" and "unsupported". A kept or skipped file is no error, so
  // both of those give no value.
  const ResizeOutcome failure = outcomeOf(OutcomeKind::failed, "invalid PNG: bad CRC");
  EXPECT_EQ(failureMessage(failure), "invalid PNG: bad CRC");
  EXPECT_EQ(failure.error(), "invalid PNG: bad CRC");
  EXPECT_EQ(failureMessage(outcomeOf(OutcomeKind::missing)), std::nullopt);
  EXPECT_EQ(outcomeOf(OutcomeKind::missing).error(), "missing");
  EXPECT_EQ(outcomeOf(OutcomeKind::unsupported).error(), "unsupported");
  EXPECT_EQ(outcomeOf(OutcomeKind::unchanged).error(), std::nullopt);
  EXPECT_EQ(outcomeOf(OutcomeKind::skipped).error(), std::nullopt);
}

TEST(OutcomeTextTest, UsesTheGivenLanguage) {
  EXPECT_EQ(outcomeText(appStringsFor(mornel::MornelLocale::de), outcomeOf(OutcomeKind::missing)),
            "Datei nicht gefunden");
}

struct TextCase {
  // The old size comes first; the change is measured against it.
  std::int64_t oldBytes, newBytes;
  const char* text;
  friend void PrintTo(const TextCase& c, std::ostream* out) { *out << c.oldBytes << " to " << c.newBytes; }
};

class PercentChangeTest : public testing::TestWithParam<TextCase> {};

TEST_P(PercentChangeTest, GivesTheText) {
  const TextCase& c = GetParam();
  EXPECT_EQ(percentChange(c.oldBytes, c.newBytes), c.text) << c.oldBytes << " -> " << c.newBytes;
}

// Changes are in whole percents. 1000 to 1234 is +23.4% and gives +23%; of the two halves, 1005
// gives 0% and 995 gives one percent less. A change that rounds to nothing has no sign. With an
// old size of zero or below there is nothing to measure against, and the text is empty.
INSTANTIATE_TEST_SUITE_P(Cases, PercentChangeTest,
                         testing::Values(TextCase{1000, 250, "\u221275%"}, TextCase{1000, 1234, "+23%"},
                                         TextCase{1000, 996, "0%"}, TextCase{1000, 1005, "0%"},
                                         TextCase{1000, 995, "\u22121%"}, TextCase{100, 0, "\u2212100%"},
                                         TextCase{2500000, 600000, "\u221276%"}, TextCase{1000, 3000, "+200%"},
                                         TextCase{1000, 1000, "0%"}, TextCase{0, 500, ""}, TextCase{-1, 5, ""}));

struct BytesCase {
  std::int64_t bytes;
  const char* text;
  friend void PrintTo(const BytesCase& c, std::ostream* out) { *out << c.bytes; }
};

class FormatBytesTest : public testing::TestWithParam<BytesCase> {};

TEST_P(FormatBytesTest, GivesTheText) {
  const BytesCase& c = GetParam();
  EXPECT_EQ(formatBytes(c.bytes), c.text) << c.bytes;
}

// Units go by 1000, not 1024, with one decimal from KB on. The unit is chosen before rounding:
// 999999 bytes are 999.999 KB and stay in KB as "1000.0 KB". TB is the largest unit, so the
// greatest 64-bit size runs to seven digits before the point.
INSTANTIATE_TEST_SUITE_P(Cases, FormatBytesTest,
                         testing::Values(BytesCase{0, "0 B"}, BytesCase{999, "999 B"}, BytesCase{1000, "1.0 KB"},
                                         BytesCase{1536, "1.5 KB"}, BytesCase{999999, "1000.0 KB"},
                                         BytesCase{1234567, "1.2 MB"}, BytesCase{2500000, "2.5 MB"},
                                         BytesCase{600000, "600.0 KB"}, BytesCase{1000000000, "1.0 GB"},
                                         BytesCase{1000000000000, "1.0 TB"},
                                         // Exact binary halves go up; near-halves to the nearest.
                                         BytesCase{1250, "1.3 KB"}, BytesCase{2250, "2.3 KB"},
                                         BytesCase{1250000, "1.3 MB"},
                                         BytesCase{1150, "1.1 KB"}, BytesCase{1049, "1.0 KB"},
                                         BytesCase{INT64_MAX, "9223372.0 TB"}));


}  // namespace
}  // namespace photo_scaler
