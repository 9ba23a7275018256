/*
 * Carries the resize options between memory and the settings, one table row at a time. Both
 * directions visit the row's value type, and the fields come from the table, so a row that gains a
 * new value type needs a branch in load and in storeOption. The two branches must agree on the
 * stored form: switches are 1 or 0, modes and formats are names, and the colour is hex text.
 */
#include "logic/stored_options.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace photo_scaler {
namespace {

// The result is a hash sign and six lowercase hex digits, which load hands back to parseRgb.
std::string rgbText(Rgb colour) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string text = "#";
  for (const std::uint8_t channel : {colour.red, colour.green, colour.blue}) {
    // The high digit comes first: 200 gives 12 and 8, so "c8".
    text += kDigits[channel / 16];
    text += kDigits[channel % 16];
  }
  return text;
}

void load(const ResizeOptionRow& row, const mornel::SettingsService& settings, ResizeOptions& options) {
  const std::string key(row.key);
  // A switch is on only for a stored 1; an absent value or another number reads as off.
  std::visit(Overloaded{
                 [&](const SwitchValue& value) { options.*value.field = settings.getInt(key) == 1; },
                 [&](const NumberValue& value) {
                   options.*value.field = settings.getInt(key).value_or(value.limit.fallback);
                 },
                 [&](const ModeValue&) {
                   // A name that matches no known mode leaves the default in place.
                   const auto stored = settings.getString(key);
                   for (ResizeMode mode : kResizeModes)
                     if (stored && *stored == resizeModeName(mode)) {
                       options.mode = mode;
                       break;
                     }
                 },
                 [&](const FormatValue&) {
                   const auto stored = settings.getString(key);
                   for (const OutputFormatRow& format : kOutputFormats)
                     if (stored && *stored == format.name) options.format = format.format;
                 },
                 [&](const FolderValue&) { options.outputFolder.path = settings.getString(key).value_or(""); },
                 [&](const ByteLimitValue&) {
                   // A negative stored limit becomes 0.
                   options.maxBytes = std::max<std::int64_t>(settings.getInt(key).value_or(0), 0);
                 },
                 [&](const ColourValue&) {
                   options.background = parseRgb(settings.getString(key).value_or("")).value_or(kWhite);
                 },
             },
             row.value);
}

}  // namespace

ResizeOptions storedOptions(const mornel::SettingsService& settings) {
  ResizeOptions options;
  // Rows without a key are skipped, so their options keep the defaults.
  for (const ResizeOptionRow& row : kResizeOptionRows)
    if (!row.key.empty()) load(row, settings, options);
  return options;
}

mornel::Completion storeOption(const ResizeOptionRow& row, const ResizeOptions& options, mornel::SettingsService& settings) {
  // Checked before anything is written, since storedOptions would never read such a row back.
  if (row.key.empty()) throw std::logic_error("storing an option that has no settings key: " + std::string(row.flag));
  std::string key(row.key);
  return std::visit(
      Overloaded{
          [&](const SwitchValue& value) { return settings.setInt(key, options.*value.field ? 1 : 0); },
          [&](const NumberValue& value) { return settings.setInt(key, options.*value.field); },
          [&](const ModeValue&) { return settings.setString(key, std::string(resizeModeName(options.mode))); },
          [&](const FormatValue&) {
            return settings.setString(key, options.format ? std::string(outputFormatRow(*options.format).name)
                                                          : std::string());
          },
          [&](const FolderValue&) { return settings.setString(key, options.outputFolder.path); },
          [&](const ByteLimitValue&) { return settings.setInt(key, options.maxBytes); },
          [&](const ColourValue&) { return settings.setString(key, rgbText(options.background)); },
      },
      row.value);
}

}  // namespace photo_scaler
