/*
 * Turns a ResizeOutcome into display text by joining pixel sizes, byte counts, a percentage and
 * notes taken from AppStrings. _subtitle is the outermost step: without an outcome it falls back
 * to _ext, otherwise it pairs the text of outcomeText with a tone. outcomeText in turn builds on
 * size, formatBytes and percentChange. No function keeps state between calls, so they can be
 * called in any order.
 */
#include "logic/outcome_text.h"

#include <array>
#include <charconv>
#include <cmath>

#include "logic/output_file.h"

namespace photo_scaler {
namespace {

constexpr std::string_view kTimes = "\u00d7";
// Carries its own spaces, as kDot does, so the code that joins the parts adds none.
constexpr std::string_view kArrow = " \u2192 ";
constexpr std::string_view kDot = " \u00b7 ";

// Whether a value of 1 or more lies exactly halfway between two one-decimal texts, judged on its
// exact decimal expansion: such a double has at most 52 binary, so as many decimal, digits after
// the point.
bool isExactTie(double value) {
  std::array<char, 96> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 52);
  const std::string_view digits(text.data(), result.ptr);
  // Skips the point and the first decimal: 1.25 leaves "5" and zeros, a tie, while 1.35 is stored
  // slightly above itself and leaves further nonzero digits.
  const std::string_view afterFirstDecimal = digits.substr(digits.find('.') + 2);
  return afterFirstDecimal.starts_with('5') && afterFirstDecimal.find_first_not_of('0', 1) == std::string_view::npos;
}

std::string size(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + std::string(kTimes) + std::to_string(height);
}

}  // namespace

std::string percentChange(std::int64_t oldBytes, std::int64_t newBytes) {
  if (oldBytes < 1) return "";
  // Positive when the file shrank: 2,500,000 to 600,000 bytes gives 76, shown with a minus sign.
  const double change = (1.0 - static_cast<double>(newBytes) / static_cast<double>(oldBytes)) * 100.0;
  // Appended, not `"sign" + text`: g++ 12 at -O3 reports a false overlapping copy for that form.
  const auto signedPercent = [](const char* sign, double size) {
    return std::string(sign).append(std::to_string(std::llround(size))).append("%");
  };
  // The bounds match llround, which takes halves away from zero: 0.5 becomes 1 and 0.49 would
  // become 0, so a sign never stands before a zero.
  if (change >= 0.5) return signedPercent("\u2212", change);
  if (change > -0.5) return "0%";
  return signedPercent("+", -change);
}

std::string formatBytes(std::int64_t bytes) {
  static constexpr std::array<const char*, 5> kUnits = {"B", "KB", "MB", "GB", "TB"};
  auto value = static_cast<double>(bytes);
  std::size_t unit = 0;
  // Stops at the last unit however large the value is, so the index stays inside kUnits. Any unit
  // above bytes leaves a value of at least 1, as isExactTie requires.
  while (value >= 1000 && unit < kUnits.size() - 1) {
    value /= 1000;
    ++unit;
  }
  // to_chars, unlike printf, ignores the process locale: the point is always ".". It rounds an exact
  // tie to even (1.25 to "1.2"); ties go up here, so a tie is nudged above the half first.
  const int decimals = unit == 0 ? 0 : 1;
  // 1250 bytes are exactly 1.25 KB; the next double above is past the half, so the text is "1.3
  // KB".
  if (decimals == 1 && isExactTie(value)) value = std::nextafter(value, HUGE_VAL);
  std::array<char, 64> text{};
  const auto result =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
  // to_chars writes no terminating null, so the end must come from result.ptr.
  return std::string(text.data(), result.ptr) + " " + kUnits[unit];
}

std::string _ext(const std::string& path) {
  const std::string extension = extensionOf(path);
  // The extension starts with its dot, which is dropped here; substr(1) on an empty string would
  // throw.
  std::string badge = extension.empty() ? "" : extension.substr(1);
  for (char& c : badge)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return badge;
}

std::string outcomeText(const AppStrings& strings, const ResizeOutcome& outcome) {
  switch (outcome.kind) {
    case OutcomeKind::resized:
      return size(outcome.oldWidth, outcome.oldHeight) + std::string(kArrow) +
             size(outcome.newWidth, outcome.newHeight) + std::string(kDot) + formatBytes(outcome.oldBytes) +
             std::string(kArrow) + formatBytes(outcome.newBytes) + std::string(kDot) +
             percentChange(outcome.oldBytes, outcome.newBytes);
    case OutcomeKind::unchanged:
      return size(outcome.oldWidth, outcome.oldHeight) + std::string(kDot) +
             std::string(strings.unchangedNote());
    case OutcomeKind::skipped:
      return size(outcome.oldWidth, outcome.oldHeight) + std::string(kArrow) +
             size(outcome.newWidth, outcome.newHeight) + std::string(kDot) +
             std::string(strings.skippedNote());
    // newBytes here is the size of the encoded result that was given up, set by settle before it
    // returns without preparing an output.
    case OutcomeKind::larger:
      return size(outcome.oldWidth, outcome.oldHeight) + std::string(kArrow) +
             size(outcome.newWidth, outcome.newHeight) + std::string(kDot) + std::string(strings.largerNote()) +
             " (" + formatBytes(outcome.oldBytes) + std::string(kArrow) + formatBytes(outcome.newBytes) + ")";
    case OutcomeKind::unsupported:
      return std::string(strings.unsupportedNote());
    case OutcomeKind::missing:
      return std::string(strings.errMissing());
    case OutcomeKind::failed:
      // Leaves the switch for the general status text below.
      break;
  }
  return std::string(strings.statusFailed());
}

std::optional<std::string_view> failureMessage(const ResizeOutcome& outcome) {
  if (outcome.kind != OutcomeKind::failed) return std::nullopt;
  // A string_view owns no characters, so the result is usable only as long as the outcome's
  // message text lives.
  return outcome.message;
}

ToneText _subtitle(const AppStrings& strings, const std::string& path, const ResizeOutcome* outcome) {
  if (outcome == nullptr) return {_ext(path), TextTone::muted};
  // resized() is asked first, so it decides the tone even where ok() holds too.
  const TextTone tone = outcome->resized() ? TextTone::primary
                        : outcome->ok()    ? TextTone::muted
                                           : TextTone::error;
  return {outcomeText(strings, *outcome), tone};
}

}  // namespace photo_scaler
