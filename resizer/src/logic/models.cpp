#include "logic/models.h"

namespace photo_scaler {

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
  return "width";
}

const OutputFormatName& outputFormatName(OutputFormat format) {
  for (const OutputFormatName& row : kOutputFormats)
    if (row.format == format) return row;
  return kOutputFormats.front();
}

std::optional<std::string> ResizeOutcome::error() const {
  switch (kind) {
    case OutcomeKind::resized:
    case OutcomeKind::unchanged:
    case OutcomeKind::skipped:
      return std::nullopt;
    case OutcomeKind::missing:
      return std::string(kErrorMissing);
    case OutcomeKind::unsupported:
      return std::string(kErrorUnsupported);
    case OutcomeKind::failed:
      break;
  }
  return message;
}

}  // namespace photo_scaler
