/*
 * Turns the outcome of one file into one line, as text or as a JSON object, without a newline at
 * its end. In text, names and messages can go through escapedName, which asks printableLength at
 * each position what may be shown as it is. In JSON, bytes that are not UTF-8 are replaced, and
 * the exact path is added in hex so that it can still be recovered.
 */
#include "result_lines.h"

#include <nlohmann/json.hpp>

#include "app/locale.h"
#include "l10n/app_strings.h"
#include "logic/outcome_text.h"

namespace photo_scaler::cli {
namespace {

// The length of the valid UTF-8 sequence of a printable character at the start of `text`, or 0.
std::size_t printableLength(std::string_view text) {
  // `text` must not be empty. Bytes are read as unsigned, since a plain char of 0x80 or more may
  // be negative and fail the comparisons.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return lead >= 0x20 && lead != 0x7f ? 1 : 0;
  // Continuation bytes and the leads 0xc0 and 0xc1, which could only start overlong forms, give 0.
  const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
  if (length == 0 || lead > 0xf4 || text.size() < length) return 0;
  // The mask keeps the lead's payload: 0x1f for two bytes, 0x0f for three, 0x07 for four. For C3
  // A9 that is 3, then 3 << 6 | 0x29 = 0xe9.
  char32_t code = lead & (0x7f >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3f);
  }
  // Refuses a character written with more bytes than it needs, as E0 80 AF for 0x2f.
  const bool shortest = code >= (length == 2 ? 0x80u : length == 3 ? 0x800u : 0x10000u);
  const bool surrogate = code >= 0xd800 && code <= 0xdfff;
  // The C1 controls are commands to a terminal as the C0 ones are.
  const bool control = code >= 0x80 && code <= 0x9f;
  return shortest && !surrogate && !control && code <= 0x10ffff ? length : 0;
}

std::string escapedByte(unsigned char byte) {
  switch (byte) {
    case '\a':
      return "\\a";
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\v':
      return "\\v";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    default:
      break;
  }
  // Three octal digits in each case: 0x1b becomes \033 and 0xff becomes \377.
  const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
                        static_cast<char>('0' + (byte & 7))};
  return std::string(octal, sizeof octal);
}

std::string hexOf(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

// Dumping throws on invalid UTF-8, so this test agrees with the library's own view of which bytes
// jsonLine has to replace.
bool isUtf8(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::type_error&) {
    return false;
  }
}

nlohmann::ordered_json optionalText(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::string escapedName(std::string_view text) {
  bool plain = true;
  for (std::size_t i = 0; i < text.size() && plain;) {
    const std::size_t length = printableLength(text.substr(i));
    // A length of 0 also ends the loop, which would otherwise stand still.
    plain = length > 0;
    i += length;
  }
  if (plain) return std::string(text);
  // Printable runs in single quotes (a quote itself as '\''), the rest as $'\n' and $'\377'.
  std::string quoted;
  bool inQuotes = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = printableLength(text.substr(i));
    // Takes one byte at a time, even from a valid sequence that is a control: C2 85 becomes
    // $'\302'$'\205'.
    if (length == 0) {
      if (inQuotes) quoted += '\'';
      inQuotes = false;
      quoted += "$'" + escapedByte(static_cast<unsigned char>(text[i])) + "'";
      ++i;
      continue;
    }
    if (!inQuotes) quoted += '\'';
    inQuotes = true;
    // Nothing can be escaped inside single quotes, so the run is closed, the quote written with a
    // backslash, and the run opened again.
    if (text[i] == '\'')
      quoted += "'\\''";
    else
      quoted += text.substr(i, length);
    i += length;
  }
  if (inQuotes) quoted += '\'';
  return quoted;
}

std::string textLine(const ResizeOutcome& outcome, WriteMode writeMode, NameStyle names) {
  const auto shown = [names](const std::string& text) {
    return names == NameStyle::escaped ? escapedName(text) : text;
  };
  // Outcomes that are not a resize, such as failures, get the ordinary line in a dry run too.
  if (writeMode == WriteMode::dryRun && outcome.resized())
    return shown(outcome.path) + ": " + std::to_string(outcome.oldWidth) + "\u00d7" + std::to_string(outcome.oldHeight) +
           " \u2192 " + std::to_string(outcome.newWidth) + "\u00d7" + std::to_string(outcome.newHeight) +
           " \u00b7 would write " + shown(outcome.outputPath.value_or(""));
  std::string line = shown(outcome.path) + ": " + outcomeText(appStringsFor(mornel::MornelLocale::en), outcome);
  if (const auto message = failureMessage(outcome)) line += ": " + shown(std::string(*message));
  if (outcome.quality) line += " \u00b7 quality " + std::to_string(*outcome.quality);
  if (outcome.datesNotKept)
    line += " \u00b7 the original's dates could not be kept: " + shown(*outcome.datesNotKept);
  return line;
}

std::string jsonLine(const ResizeOutcome& outcome, WriteMode writeMode) {
  // ordered_json keeps the keys in the order written here; a plain json object would sort them.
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
      {"skipped", outcome.kind == OutcomeKind::skipped},
      {"error", optionalText(outcome.error())},
      {"output", optionalText(outcome.outputPath)},
  };
  // A dry run writes no file whose bytes could be counted, so the number gives way to null while
  // the key stays.
  if (writeMode == WriteMode::dryRun && outcome.outputPath) line["newBytes"] = nullptr;
  // From here on, keys appear only when they apply, unlike those above, which are present in each
  // line.
  if (outcome.kind == OutcomeKind::larger) line["kept"] = "larger";
  if (outcome.quality) line["quality"] = *outcome.quality;
  if (outcome.datesNotKept) line["datesNotKept"] = *outcome.datesNotKept;
  if (!isUtf8(outcome.path)) line["pathHex"] = hexOf(outcome.path);
  if (outcome.outputPath && !isUtf8(*outcome.outputPath)) line["outputHex"] = hexOf(*outcome.outputPath);
  // File names need not be UTF-8; such bytes become U+FFFD rather than ending the run.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace photo_scaler::cli
