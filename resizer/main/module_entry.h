#pragma once

// The one entry the host looks up in the `app` module: the contract between the two deliverables.

class QWidget;

#if defined(_WIN32)
#define PHOTO_SCALER_MODULE_EXPORT __declspec(dllexport)
#else
#define PHOTO_SCALER_MODULE_EXPORT __attribute__((visibility("default")))
#endif

// Runs the utility's start-up in `window` (the host's hidden top-level window) with the
// command-line arguments in UTF-8: files and folders to add to the list, as if dropped. When a
// window already runs for the same settings folder, the paths go to it instead and `window` stays
// hidden. The views live in `window` and end with it.
extern "C" PHOTO_SCALER_MODULE_EXPORT int photoScalerModuleStart(QWidget* window, int argc,
                                                                   const char* const* argv);

// What the entry returns.
inline constexpr int kModuleShown = 0;       // the window is shown; the event loop may run
inline constexpr int kModuleFailed = 1;      // start-up failed, the window stays hidden
inline constexpr int kModuleHandedOver = 2;  // the running window took the paths; nothing to run

// The name the host resolves.
inline constexpr const char* kModuleEntryName = "photoScalerModuleStart";
