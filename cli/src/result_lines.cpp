#include "result_lines.h"

#include <nlohmann/json.hpp>

#include "app/locale.h"
#include "l10n/app_strings.h"
#include "logic/conversion.h"

namespace photo_scaler::cli {
namespace {

std::string size(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + "\u00d7" + std::to_string(height);
}

std::string description(const ResizeOutcome& outcome) {
  const AppStrings& strings = appStringsFor(mornel::MornelLocale::en);
  if (outcome.ok && outcome.unchanged)
    return size(outcome.oldWidth, outcome.oldHeight) + " \u00b7 " + std::string(strings.unchangedNote());
  if (outcome.ok)
    return size(outcome.oldWidth, outcome.oldHeight) + " \u2192 " + size(outcome.newWidth, outcome.newHeight) +
           " \u00b7 " + formatBytes(outcome.oldBytes) + " \u2192 " + formatBytes(outcome.newBytes) + " \u00b7 " +
           percentChange(outcome.oldBytes, outcome.newBytes);
  const std::string error = outcome.error.value_or("");
  if (error == kErrorUnsupported) return std::string(strings.unsupportedNote());
  if (error == kErrorMissing) return std::string(strings.errMissing());
  return std::string(strings.statusFailed()) + ": " + error;
}

nlohmann::ordered_json optionalText(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::string textLine(const ResizeOutcome& outcome) { return outcome.path + ": " + description(outcome); }

std::string jsonLine(const ResizeOutcome& outcome) {
  const nlohmann::ordered_json line = {
      {"path", outcome.path},
      {"ok", outcome.ok},
      {"oldBytes", outcome.oldBytes},
      {"newBytes", outcome.newBytes},
      {"oldWidth", outcome.oldWidth},
      {"oldHeight", outcome.oldHeight},
      {"newWidth", outcome.newWidth},
      {"newHeight", outcome.newHeight},
      {"unchanged", outcome.unchanged},
      {"error", optionalText(outcome.error)},
      {"output", optionalText(outcome.outputPath)},
  };
  // File names need not be UTF-8; such bytes become U+FFFD rather than ending the run.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace photo_scaler::cli
