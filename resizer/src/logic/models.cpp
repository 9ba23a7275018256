/*
 * Converts between the option and outcome values and the forms they are printed, stored or run in,
 * keeping no state between calls.
 */
#include "logic/models.h"

#include <array>

namespace photo_scaler {
namespace {

// The value of a hex digit of either case; -1 for any other character.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string_view resizeModeName(ResizeMode mode) {
  switch (mode) {
    case ResizeMode::width:
      return "width";
    case ResizeMode::height:
      return "height";
    case ResizeMode::fit:
      return "fit";
    case ResizeMode::percent:
      return "percent";
  }
  // Reached only by a value outside the enum, since each named mode returns above.
  return "width";
}

std::vector<ResizeOptions> eachSize(const ResizeOptions& options) {
  ResizeOptions first = options;
  // Cleared before the copies are made, so each result stands for one output and cannot be
  // expanded again.
  first.moreSizes.clear();
  std::vector<ResizeOptions> sizes{first};
  for (const SizeValues& size : options.moreSizes) {
    sizes.push_back(first);
    // Only the three size values differ; mode, format and the rest stay those of the first. Two
    // entries in moreSizes give three results.
    sizes.back().width = size.width;
    sizes.back().height = size.height;
    sizes.back().percent = size.percent;
  }
  return sizes;
}

std::optional<Rgb> parseRgb(std::string_view text) {
  // The exact length keeps the indexes below in range, the last being text[6].
  if (text.size() != 7 || text.front() != '#') return std::nullopt;
  std::array<std::uint8_t, 3> channels{};
  for (std::size_t i = 0; i < channels.size(); ++i) {
    // For "#1a2b3c" the second round reads '2' and 'b': 2 * 16 + 11 = 43.
    const int high = hexDigit(text[1 + 2 * i]);
    const int low = hexDigit(text[2 + 2 * i]);
    if (high < 0 || low < 0) return std::nullopt;
    channels[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return Rgb{channels[0], channels[1], channels[2]};
}

std::optional<std::string> ResizeOutcome::error() const {
  switch (kind) {
    case OutcomeKind::resized:
    case OutcomeKind::unchanged:
    case OutcomeKind::skipped:
    case OutcomeKind::larger:
      return std::nullopt;
    case OutcomeKind::missing:
      return std::string(kErrorMissing);
    case OutcomeKind::unsupported:
      return std::string(kErrorUnsupported);
    case OutcomeKind::failed:
      // A failed outcome yields its message even when that is empty, so the result still holds a
      // value.
      break;
  }
  return message;
}

}  // namespace photo_scaler
