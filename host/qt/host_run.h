#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

class QApplication;
class QWidget;

namespace host {

// The host's window before the module takes it over: logical pixels.
inline constexpr int kWindowX = 10;
inline constexpr int kWindowY = 10;
inline constexpr int kWindowWidth = 1280;
inline constexpr int kWindowHeight = 720;

// The sizes the window icon comes in, as the desktop's icon theme and the Windows icon have them.
inline constexpr int kWindowIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// Opens the hidden top-level window with the application icon, loads the module `app` from
// <programFolder>/data, hands it the window and the arguments (UTF-8, without the program path)
// and runs the event loop until the window is closed; the window and everything the module put in
// it are destroyed before this returns. Returns 0 then, or at once when the module handed the
// arguments to the window already running for its settings folder; 128 plus the signal when
// SIGTERM, SIGHUP or SIGINT closed the window (not on Windows), the files in hand finished as on
// closing it; or 1 with no window shown when the module is missing, lacks its entry or cannot
// start. `nativeWindowReady`, when given, sees the window once it exists natively (Windows: the
// title bar's dark mode).
int RunHost(QApplication& application, const QString& programFolder, const std::vector<std::string>& arguments,
            const std::function<void(QWidget&)>& nativeWindowReady = {});

}  // namespace host
