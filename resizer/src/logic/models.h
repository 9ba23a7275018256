#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "logic/option_limits.h"

namespace photo_scaler {

// In the order of the choices on screen and of the look-up of a stored name.
enum class ResizeMode { width, height, fit, percent };

inline constexpr std::array<ResizeMode, 4> kResizeModes = {ResizeMode::width, ResizeMode::height,
                                                          ResizeMode::fit, ResizeMode::percent};

// The persisted form: "width", "height", "fit" or "percent".
std::string_view resizeModeName(ResizeMode mode);

// What a run is asked to do: the desktop program's state holds it, the command-line tool parses it,
// the batch receives a copy. Numbers are taken as given; only setters and the command line limit
// them.
struct ResizeOptions {
  ResizeMode mode = ResizeMode::width;
  std::int64_t width = kWidthOption.limit.fallback;
  std::int64_t height = kHeightOption.limit.fallback;
  std::int64_t percent = kPercentOption.limit.fallback;
  std::int64_t jpgQuality = kQualityOption.limit.fallback;
  friend bool operator==(const ResizeOptions&, const ResizeOptions&) = default;
};

// Each number option beside the field that holds it.
struct NumberField {
  std::int64_t ResizeOptions::*field;
  const NumberOptionSpec& spec;
};
inline constexpr NumberField kWidthField{&ResizeOptions::width, kWidthOption};
inline constexpr NumberField kHeightField{&ResizeOptions::height, kHeightOption};
inline constexpr NumberField kPercentField{&ResizeOptions::percent, kPercentOption};
inline constexpr NumberField kQualityField{&ResizeOptions::jpgQuality, kQualityOption};
inline constexpr std::array<NumberField, 4> kNumberFields = {kWidthField, kHeightField, kPercentField,
                                                             kQualityField};

// One input file's result of a run.
struct ResizeOutcome {
  std::string path;  // as it stood in the file list
  bool ok = false;
  std::int64_t oldBytes = 0;
  std::int64_t newBytes = 0;
  std::int64_t oldWidth = 0;
  std::int64_t oldHeight = 0;
  std::int64_t newWidth = 0;
  std::int64_t newHeight = 0;
  bool unchanged = false;
  std::optional<std::string> error = std::nullopt;  // "missing", "unsupported" or a failure's message
  std::optional<std::string> outputPath = std::nullopt;  // where the output was written, when one was

  bool resized() const { return ok && !unchanged; }
  bool failed() const { return !ok; }
  friend bool operator==(const ResizeOutcome&, const ResizeOutcome&) = default;
};

inline constexpr std::string_view kErrorMissing = "missing";
inline constexpr std::string_view kErrorUnsupported = "unsupported";

}  // namespace photo_scaler
