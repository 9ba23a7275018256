#pragma once

#include "app/app_spec.h"

namespace photo_scaler {

// This utility's identity for the shared frame.
const mornel::AppSpec& photoScalerSpec();

}  // namespace photo_scaler
