/*
 * Checks parseFieldValue against one table of texts that must give a 64-bit integer and one of
 * texts that must give no value; a failing row prints its text.
 */
#include "logic/field_value.h"

#include <gtest/gtest.h>

#include <limits>

namespace photo_scaler {
namespace {

constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
constexpr auto kMax = std::numeric_limits<std::int64_t>::max();

struct Case {
  const char* text;
  std::optional<std::int64_t> value;
};

TEST(FieldValueTest, ParsesTheWholeTrimmedTextAsOneInteger) {
  // The decimal minimum has a magnitude one above kMax, so it cannot be read as a positive number
  // and then negated within 64 bits.
  const Case cases[] = {
      {"1200", 1200},
      {"  640\t", 640},
      {"\u00A0640\u3000", 640},  // no-break and ideographic spaces trim like ASCII ones
      {"\uFEFF12", 12},
      {"+5", 5},
      {"-5", -5},
      {"0", 0},
      {"007", 7},
      {"0x280", 640},
      {"0X280", 640},
      {"0xFf", 255},
      {"-0x10", -16},
      {"9223372036854775807", kMax},
      {"-9223372036854775808", kMin},
      {"0x7fffffffffffffff", kMax},
  };
  for (const Case& c : cases) EXPECT_EQ(parseFieldValue(c.text), c.value) << c.text;
}

TEST(FieldValueTest, RefusesAnythingElse) {
  // 0x8000000000000000 is 2^63, one above kMax: such hex text is refused, not wrapped round to
  // kMin.
  const char* refused[] = {
      "",       "   ",    "abc",   "12.5",  "1,200",  "12px", "1 2",  "+",    "-",    "+-5", "--5",
      "0x",     "0x-5",   "0x+5",  "x10",   "0b101",  "1e3",  "٣",    "１２",  // Arabic-Indic and fullwidth digits
      "9223372036854775808", "-9223372036854775809", "0x8000000000000000", "99999999999999999999",
  };
  for (const char* text : refused) EXPECT_EQ(parseFieldValue(text), std::nullopt) << text;
}

}  // namespace
}  // namespace photo_scaler
