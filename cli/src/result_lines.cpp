#include "result_lines.h"

#include <nlohmann/json.hpp>

#include "app/locale.h"
#include "l10n/app_strings.h"
#include "logic/outcome_text.h"

namespace photo_scaler::cli {
namespace {

nlohmann::ordered_json optionalText(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::string textLine(const ResizeOutcome& outcome, WriteMode writeMode) {
  if (writeMode == WriteMode::dryRun && outcome.resized())
    return outcome.path + ": " + std::to_string(outcome.oldWidth) + "\u00d7" + std::to_string(outcome.oldHeight) +
           " \u2192 " + std::to_string(outcome.newWidth) + "\u00d7" + std::to_string(outcome.newHeight) +
           " \u00b7 would write " + outcome.outputPath.value_or("");
  std::string line = outcome.path + ": " + outcomeText(appStringsFor(mornel::MornelLocale::en), outcome);
  if (const auto message = failureMessage(outcome)) line += ": " + std::string(*message);
  return line;
}

std::string jsonLine(const ResizeOutcome& outcome, WriteMode writeMode) {
  nlohmann::ordered_json line = {
      {"path", outcome.path},
      {"ok", outcome.ok()},
      {"oldBytes", outcome.oldBytes},
      {"newBytes", outcome.newBytes},
      {"oldWidth", outcome.oldWidth},
      {"oldHeight", outcome.oldHeight},
      {"newWidth", outcome.newWidth},
      {"newHeight", outcome.newHeight},
      {"unchanged", outcome.kind == OutcomeKind::unchanged},
      {"error", optionalText(outcome.error())},
      {"output", optionalText(outcome.outputPath)},
  };
  if (writeMode == WriteMode::dryRun && outcome.resized()) line["newBytes"] = nullptr;
  // File names need not be UTF-8; such bytes become U+FFFD rather than ending the run.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace photo_scaler::cli
