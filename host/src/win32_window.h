#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace host {

// Start values in logical pixels (96 DPI units).
struct Origin {
  std::int32_t x = 0;
  std::int32_t y = 0;
};
struct Extent {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The DPI of a monitor. The desktop program asks its UI toolkit; tests give a fixed value.
using MonitorDpi = std::function<unsigned(HMONITOR)>;

// The system's effective DPI of the monitor, 96 when it cannot be told.
unsigned SystemMonitorDpi(HMONITOR monitor);

// Whether the user's app mode is dark ("AppsUseLightTheme" is 0); nothing when the setting is
// missing or not a number.
std::optional<bool> SystemAppModeIsDark();

// A top-level window whose messages go to HandleMessage of its object, with an optional child
// that fills the client area and a title bar that follows the system's light or dark app mode.
class Win32Window {
 public:
  explicit Win32Window(MonitorDpi monitorDpi = SystemMonitorDpi);
  virtual ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Creates the window, hidden, at the origin and size scaled to the DPI of the monitor nearest
  // the origin. A window opened before is destroyed first.
  bool Open(const std::wstring& title, Origin origin, Extent size);
  bool ShowNormal();
  // Runs BeforeTeardown, destroys the window, and unregisters the window class once no window
  // object is left.
  void Teardown();
  // Makes `content` the child that fills the client area and has the keyboard focus.
  void AttachContent(HWND content);
  RECT ClientArea() const;
  void SetQuitWhenDestroyed(bool quitWhenDestroyed);
  HWND Handle() const { return window_; }

  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static void ApplySystemTheme(HWND window);

 protected:
  virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  virtual bool AfterCreate();
  virtual void BeforeTeardown();

 private:
  bool quitWhenDestroyed_ = false;
  HWND window_ = nullptr;
  HWND content_ = nullptr;
  MonitorDpi monitorDpi_;
};

// The name every Win32Window's class is registered under.
inline constexpr const wchar_t* kWindowClassName = L"RUNNER_WIN32_WINDOW";

}  // namespace host
