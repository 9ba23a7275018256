/*
 * Builds the utility's name, version and window sizes once, on the first call, and returns that
 * same object afterwards.
 */
#include "di/app_spec.h"

namespace photo_scaler {

const mornel::AppSpec& photoScalerSpec() {
  static const mornel::AppSpec spec{
      .id = "photo-scaler",
      .displayName = "Photo Scaler",
      .version = "0.1.0",
      .vendor = "Mornel",
      .website = MORNEL_WEBSITE,
      .defaultWindowSize = {1100, 760},
      .minWindowSize = {680, 480},
  };
  return spec;
}

}  // namespace photo_scaler
