/*
 * Declares the providers that hand out the batch runner and the controller; being inline, each is
 * one object program-wide.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "logic/conversion.h"
#include "logic/resizer_controller.h"
#include "state/provider.h"

namespace photo_scaler {

// Starts one batch run; ResizeOps::resize unless a test supplies another.
using ResizeRunner = std::function<mornel::Future<std::vector<ResizeOutcome>>(
    std::vector<std::string> files, ResizeOptions options, RunControl control)>;

// The spelled-out return type makes the lambda yield a ResizeRunner instead of a bare function
// pointer.
inline const mornel::Provider<ResizeRunner> resizeRunnerProvider{
    "resizeRunnerProvider", [](mornel::Ref&) -> ResizeRunner { return &ResizeOps::resize; }};

inline const mornel::NotifierProvider<ResizerController> resizerProvider{"resizerProvider"};

}  // namespace photo_scaler
