#include "win32_window.h"

#include <dwmapi.h>
#include <shellscalingapi.h>

#include <algorithm>
#include <climits>

namespace host {
namespace {

constexpr int kIconResource = 101;
// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers lack the name.
constexpr DWORD kDarkModeAttribute = 20;
constexpr double kLogicalDpi = 96.0;

// Window objects that exist; the class is unregistered when the last one goes.
int liveWindowCount = 0;

// Registers the window class on first use and unregisters it on request, so that a later Open
// registers it again.
class WindowClassRegistry {
 public:
  static WindowClassRegistry& Instance() {
    static WindowClassRegistry registry;
    return registry;
  }

  const wchar_t* ClassName() {
    if (!registered_) {
      WNDCLASSW windowClass{};
      windowClass.style = CS_HREDRAW | CS_VREDRAW;
      windowClass.lpfnWndProc = Win32Window::WindowProcedure;
      windowClass.hInstance = GetModuleHandleW(nullptr);
      windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kIconResource));
      windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      windowClass.lpszClassName = kWindowClassName;
      // A failure shows in CreateWindowExW, which cannot find the class.
      RegisterClassW(&windowClass);
      registered_ = true;
    }
    return kWindowClassName;
  }

  void Unregister() {
    UnregisterClassW(kWindowClassName, nullptr);
    registered_ = false;
  }

 private:
  bool registered_ = false;
};

// Scales one logical coordinate, truncating towards zero; far-out values stop at the int range
// instead of overflowing.
int Scale(std::int32_t logical, double factor) {
  return static_cast<int>(
      std::clamp(logical * factor, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// Lets Windows scale the title bar and frame with the DPI on systems that have the call (Windows
// 10 from 1607); elsewhere it is skipped.
void EnableNonClientDpiScalingWhereAvailable(HWND window) {
  HMODULE user32 = LoadLibraryA("User32.dll");
  if (user32 == nullptr) return;
  using EnableNonClientDpiScalingFunction = BOOL WINAPI(HWND);
  if (FARPROC address = GetProcAddress(user32, "EnableNonClientDpiScaling"))
    reinterpret_cast<EnableNonClientDpiScalingFunction*>(reinterpret_cast<void (*)()>(address))(window);
  FreeLibrary(user32);
}

}  // namespace

unsigned SystemMonitorDpi(HMONITOR monitor) {
  UINT dpiX = 0;
  UINT dpiY = 0;
  if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) || dpiX == 0)
    return static_cast<unsigned>(kLogicalDpi);
  return dpiX;
}

std::optional<bool> SystemAppModeIsDark() {
  DWORD lightTheme = 0;
  DWORD size = sizeof lightTheme;
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                   L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightTheme, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return lightTheme == 0;
}

Win32Window::Win32Window(MonitorDpi monitorDpi) : monitorDpi_(std::move(monitorDpi)) { ++liveWindowCount; }

Win32Window::~Win32Window() {
  --liveWindowCount;
  Teardown();
}

bool Win32Window::Open(const std::wstring& title, Origin origin, Extent size) {
  Teardown();
  const wchar_t* className = WindowClassRegistry::Instance().ClassName();
  const HMONITOR monitor = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
  const double factor = monitorDpi_(monitor) / kLogicalDpi;
  const HWND window =
      CreateWindowExW(0, className, title.c_str(), WS_OVERLAPPEDWINDOW, Scale(origin.x, factor),
                      Scale(origin.y, factor), Scale(size.width, factor), Scale(size.height, factor), nullptr,
                      nullptr, GetModuleHandleW(nullptr), this);
  if (window == nullptr) return false;
  ApplySystemTheme(window);
  return AfterCreate();
}

bool Win32Window::ShowNormal() { return ShowWindow(window_, SW_SHOWNORMAL) != 0; }

void Win32Window::Teardown() {
  BeforeTeardown();
  if (window_ != nullptr) {
    // WM_DESTROY clears the handle as well; clearing it here keeps a derived handler that skips
    // the base one from leaving it dangling.
    DestroyWindow(window_);
    window_ = nullptr;
  }
  if (liveWindowCount == 0) WindowClassRegistry::Instance().Unregister();
}

void Win32Window::AttachContent(HWND content) {
  content_ = content;
  SetParent(content, window_);
  const RECT area = ClientArea();
  MoveWindow(content, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
  SetFocus(content);
}

RECT Win32Window::ClientArea() const {
  RECT area{};
  GetClientRect(window_, &area);
  return area;
}

void Win32Window::SetQuitWhenDestroyed(bool quitWhenDestroyed) { quitWhenDestroyed_ = quitWhenDestroyed; }

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    EnableNonClientDpiScalingWhereAvailable(window);
    self->window_ = window;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
    return self->HandleMessage(window, message, wparam, lparam);
  // Messages that come before WM_NCCREATE.
  return DefWindowProcW(window, message, wparam, lparam);
}

void Win32Window::ApplySystemTheme(HWND window) {
  const std::optional<bool> dark = SystemAppModeIsDark();
  if (!dark) return;
  const BOOL useDarkMode = *dark ? TRUE : FALSE;
  // Systems before Windows 10 20H1 refuse the attribute and keep their title bar; nothing to do then.
  DwmSetWindowAttribute(window, kDarkModeAttribute, &useDarkMode, sizeof useDarkMode);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DESTROY:
      window_ = nullptr;
      // The content was a child of the window and is gone with it; a stale handle could later
      // name an unrelated window.
      content_ = nullptr;
      Teardown();
      if (quitWhenDestroyed_) PostQuitMessage(0);
      return 0;
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE: {
      const RECT area = ClientArea();
      if (content_ != nullptr)
        MoveWindow(content_, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
      return 0;
    }
    case WM_ACTIVATE:
      if (content_ != nullptr) SetFocus(content_);
      return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
      ApplySystemTheme(window);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

bool Win32Window::AfterCreate() { return true; }

void Win32Window::BeforeTeardown() {}

}  // namespace host
