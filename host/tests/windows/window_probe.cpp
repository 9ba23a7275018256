// A tool of the Windows program's tests under Wine: looks at and drives the program's window from
// inside Windows, where the window's own geometry and keyboard focus are what the program sees.
//
//   window_probe wait TITLE SECONDS   waits for a visible window titled TITLE; prints its client
//                                     and window rectangles, the monitor's work area, DPI and how
//                                     long it waited as one JSON object; exit 1 when none shows
//                                     in time
//   window_probe keys TITLE ctrl+enter brings the window to the front and types the keys
//   window_probe close TITLE          asks the window to close, as its close button does
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

HWND FindVisible(const wchar_t* title) {
  const HWND window = FindWindowW(nullptr, title);
  return window != nullptr && IsWindowVisible(window) ? window : nullptr;
}

int Wait(const wchar_t* title, int seconds) {
  const ULONGLONG started = GetTickCount64();
  HWND window = nullptr;
  for (int waited = 0; waited < seconds * 10 && (window = FindVisible(title)) == nullptr; ++waited) Sleep(100);
  if (window == nullptr) {
    std::fprintf(stderr, "window_probe: no visible window titled '%ls' after %d s\n", title, seconds);
    return 1;
  }
  const ULONGLONG shownAfter = GetTickCount64() - started;
  // The program lays itself out once shown; its geometry settles within a few frames.
  Sleep(1500);
  RECT client{}, frame{};
  GetClientRect(window, &client);
  GetWindowRect(window, &frame);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  std::printf(
      "{\"client\": [%ld, %ld, %ld, %ld], \"frame\": [%ld, %ld, %ld, %ld], \"work\": [%ld, %ld, %ld, %ld], "
      "\"dpi\": %u, \"shownAfterMs\": %llu}\n",
      origin.x, origin.y, client.right - client.left, client.bottom - client.top, frame.left, frame.top,
      frame.right - frame.left, frame.bottom - frame.top, work.left, work.top, work.right - work.left,
      work.bottom - work.top, GetDpiForWindow(window), shownAfter);
  return 0;
}

void Key(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof(input));
  Sleep(50);
}

int Keys(const wchar_t* title, const std::wstring& keys) {
  const HWND window = FindVisible(title);
  if (window == nullptr || keys != L"ctrl+enter") {
    std::fprintf(stderr, "window_probe: no window '%ls', or keys other than ctrl+enter\n", title);
    return 1;
  }
  SetForegroundWindow(window);
  Sleep(300);
  Key(VK_CONTROL, false);
  Key(VK_RETURN, false);
  Key(VK_RETURN, true);
  Key(VK_CONTROL, true);
  return 0;
}

int Close(const wchar_t* title) {
  const HWND window = FindVisible(title);
  if (window == nullptr) {
    std::fprintf(stderr, "window_probe: no window '%ls' to close\n", title);
    return 1;
  }
  PostMessageW(window, WM_CLOSE, 0, 0);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 2 ? argv[1] : L"";
  if (command == L"wait" && argc == 4) return Wait(argv[2], _wtoi(argv[3]));
  if (command == L"keys" && argc == 4) return Keys(argv[2], argv[3]);
  if (command == L"close" && argc == 3) return Close(argv[2]);
  std::fprintf(stderr, "usage: window_probe wait TITLE SECONDS | keys TITLE ctrl+enter | close TITLE\n");
  return 2;
}
