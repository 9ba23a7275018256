#pragma once

namespace photo_scaler {

// The range a resize option is limited to when set, and its value when nothing usable is stored.
struct OptionLimit {
  int lowest;
  int highest;
  int fallback;
};

inline constexpr OptionLimit kWidthLimit{1, 20000, 1920};
inline constexpr OptionLimit kHeightLimit{1, 20000, 1080};
inline constexpr OptionLimit kPercentLimit{1, 400, 50};
inline constexpr OptionLimit kQualityLimit{40, 100, 90};

}  // namespace photo_scaler
