#pragma once

// The one entry the host looks up in the `app` module: the contract between the two deliverables.

class QWidget;

#if defined(_WIN32)
#define PHOTO_SCALER_MODULE_EXPORT __declspec(dllexport)
#else
#define PHOTO_SCALER_MODULE_EXPORT __attribute__((visibility("default")))
#endif

// Runs the utility's start-up in `window` (the host's hidden top-level window) with the
// command-line arguments in UTF-8, which it does not use. Returns 0 when the window is shown and
// the event loop may run, 1 when start-up failed (the window then stays hidden). The views live
// in `window` and end with it.
extern "C" PHOTO_SCALER_MODULE_EXPORT int photoScalerModuleStart(QWidget* window, int argc,
                                                                   const char* const* argv);

// The name the host resolves.
inline constexpr const char* kModuleEntryName = "photoScalerModuleStart";
