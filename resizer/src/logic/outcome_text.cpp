#include "logic/outcome_text.h"

#include "logic/conversion.h"
#include "logic/output_file.h"

namespace photo_scaler {
namespace {

constexpr std::string_view kTimes = "\u00d7";
constexpr std::string_view kArrow = " \u2192 ";
constexpr std::string_view kDot = " \u00b7 ";

std::string size(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + std::string(kTimes) + std::to_string(height);
}

}  // namespace

std::string _ext(const std::string& path) {
  const std::string extension = extensionOf(path);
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
    case OutcomeKind::larger:
      return size(outcome.oldWidth, outcome.oldHeight) + std::string(kArrow) +
             size(outcome.newWidth, outcome.newHeight) + std::string(kDot) + std::string(strings.largerNote()) +
             " (" + formatBytes(outcome.oldBytes) + std::string(kArrow) + formatBytes(outcome.newBytes) + ")";
    case OutcomeKind::unsupported:
      return std::string(strings.unsupportedNote());
    case OutcomeKind::missing:
      return std::string(strings.errMissing());
    case OutcomeKind::failed:
      break;
  }
  return std::string(strings.statusFailed());
}

std::optional<std::string_view> failureMessage(const ResizeOutcome& outcome) {
  if (outcome.kind != OutcomeKind::failed) return std::nullopt;
  return outcome.message;
}

ToneText _subtitle(const AppStrings& strings, const std::string& path, const ResizeOutcome* outcome) {
  if (outcome == nullptr) return {_ext(path), TextTone::muted};
  const TextTone tone = outcome->resized() ? TextTone::primary
                        : outcome->ok()    ? TextTone::muted
                                           : TextTone::error;
  return {outcomeText(strings, *outcome), tone};
}

}  // namespace photo_scaler
