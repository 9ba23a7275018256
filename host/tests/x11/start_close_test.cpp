// Starts the real program on an X server with no window manager, finds its window by title and
// closes it as a window manager's close button does (WM_DELETE_WINDOW), many times in a row: every
// start must show the window and every close must end the process with 0. A second case closes it
// as an outside client does, beside two busy processes, early and late after the window maps.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "testing/testdata.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kCycles = 100;
constexpr auto kStartLimit = 30s;
constexpr auto kCloseLimit = 10s;
constexpr auto kShownBeforeClose = 500ms;
constexpr const char* kTitle = "Photo Scaler";

struct Connection {
  xcb_connection_t* raw = nullptr;
  ~Connection() {
    if (raw != nullptr) xcb_disconnect(raw);
  }
};

xcb_atom_t atom(xcb_connection_t* x, const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
      &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::string textProperty(xcb_connection_t* x, xcb_window_t window, xcb_atom_t property) {
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(x, xcb_get_property(x, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr),
      &std::free);
  if (!reply) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

bool mapped(xcb_connection_t* x, xcb_window_t window) {
  std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
      xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr), &std::free);
  return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

pid_t windowProcess(xcb_connection_t* x, xcb_window_t window, xcb_atom_t netWmPid) {
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(x, xcb_get_property(x, 0, window, netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr), &std::free);
  if (!reply || xcb_get_property_value_length(reply.get()) != 4) return 0;
  return static_cast<pid_t>(*static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())));
}

// With no window manager the program's top-level windows are the root's children. Only the window
// of the process started: a display shared with another program may show one of the same title.
std::optional<xcb_window_t> shownWindowTitled(xcb_connection_t* x, xcb_window_t root, xcb_atom_t netWmName,
                                              xcb_atom_t netWmPid, pid_t pid, const std::string& title) {
  std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
      xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr), &std::free);
  if (!tree) return std::nullopt;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    if (textProperty(x, children[i], netWmName) == title && windowProcess(x, children[i], netWmPid) == pid &&
        mapped(x, children[i]))
      return children[i];
  }
  return std::nullopt;
}

// As `xdotool search --onlyvisible --name '^title$'` finds it: any viewable window of the whole tree
// with that name, whichever process it belongs to.
std::optional<xcb_window_t> viewableWindowNamed(xcb_connection_t* x, xcb_window_t parent, xcb_atom_t netWmName,
                                                const std::string& title) {
  std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
      xcb_query_tree_reply(x, xcb_query_tree(x, parent), nullptr), &std::free);
  if (!tree) return std::nullopt;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    if (textProperty(x, children[i], netWmName) == title && mapped(x, children[i])) return children[i];
    if (const auto below = viewableWindowNamed(x, children[i], netWmName, title)) return below;
  }
  return std::nullopt;
}

void sendDeleteWindow(xcb_connection_t* x, xcb_window_t window) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = atom(x, "WM_PROTOCOLS");
  event.data.data32[0] = atom(x, "WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(x, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  xcb_flush(x);
}

// The exit status, or nothing when the process still runs after `limit`.
std::optional<int> waitForExit(pid_t pid, Clock::duration limit) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(5ms);
  }
  return std::nullopt;
}

pid_t startProgram(const std::filesystem::path& settings, bool localeFromEnvironment = true) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("MORNEL_DATA_DIR", settings.c_str(), 1);
    if (localeFromEnvironment) {
      ::setenv("MORNEL_LOCALE", "en", 1);
    } else {
      ::unsetenv("MORNEL_LOCALE");
    }
    ::unsetenv("QT_QPA_PLATFORM");
    ::execl(PHOTO_SCALER_HOST_EXE, PHOTO_SCALER_HOST_EXE, static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  return pid;
}

double milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

std::string spread(std::vector<double> values) {
  if (values.empty()) return "-";
  std::sort(values.begin(), values.end());
  char text[96];
  std::snprintf(text, sizeof text, "min %.0f ms, median %.0f ms, max %.0f ms", values.front(),
                values[values.size() / 2], values.back());
  return text;
}

// The X display the program is started on, with the atoms the tests read its windows by.
class DisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display: run under xvfb-run";
    connection.raw = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection.raw) != 0) GTEST_SKIP() << "cannot reach the X display " << display;
    x = connection.raw;
    root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    netWmName = atom(x, "_NET_WM_NAME");
    netWmPid = atom(x, "_NET_WM_PID");
  }

  Connection connection;
  xcb_connection_t* x = nullptr;
  xcb_window_t root = 0;
  xcb_atom_t netWmName = 0;
  xcb_atom_t netWmPid = 0;
};

using StartCloseTest = DisplayTest;
using OutsideCloseTest = DisplayTest;

TEST_F(StartCloseTest, EveryStartShowsTheWindowAndEveryCloseEndsTheProcess) {

  std::vector<double> starts;
  std::vector<double> closes;
  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    SCOPED_TRACE("start " + std::to_string(cycle));
    testing_support::TempDir settings;
    std::filesystem::create_directories(settings / "photo-scaler");
    std::ofstream(settings / "photo-scaler" / "settings.json") << R"({"themeMode": "dark"})";

    const auto started = Clock::now();
    const pid_t pid = startProgram(settings.path());
    ASSERT_GT(pid, 0);
    std::optional<xcb_window_t> window;
    std::optional<int> early;
    while (!window && !early && Clock::now() - started < kStartLimit) {
      window = shownWindowTitled(x, root, netWmName, netWmPid, pid, kTitle);
      if (!window) {
        early = waitForExit(pid, 0s);
        std::this_thread::sleep_for(5ms);
      }
    }
    if (!window) {
      if (!early) {
        ::kill(pid, SIGKILL);
        waitForExit(pid, kCloseLimit);
      }
      FAIL() << (early ? "the program ended with " + std::to_string(*early) + " before showing its window"
                       : "no window within 30 s");
    }
    starts.push_back(milliseconds(Clock::now() - started));

    std::this_thread::sleep_for(kShownBeforeClose);
    const auto closing = Clock::now();
    sendDeleteWindow(x, *window);
    const auto code = waitForExit(pid, kCloseLimit);
    if (!code) {
      const bool stillMapped = mapped(x, *window);
      ::kill(pid, SIGKILL);
      waitForExit(pid, kCloseLimit);
      FAIL() << "still running 10 s after the close, the window " << (stillMapped ? "still shown" : "gone");
    }
    closes.push_back(milliseconds(Clock::now() - closing));
    ASSERT_EQ(*code, 0);
  }
  std::printf("%d starts and closes\n  start (to the window shown): %s\n  close (to the process ended):  %s\n",
              kCycles, spread(starts).c_str(), spread(closes).c_str());
}

// A process that keeps one core busy until it is killed.
struct BusyProcess {
  pid_t pid = ::fork();
  BusyProcess() {
    if (pid == 0) {
      volatile unsigned long spin = 0;
      for (;;) spin = spin + 1;
    }
  }
  ~BusyProcess() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  BusyProcess(const BusyProcess&) = delete;
  BusyProcess& operator=(const BusyProcess&) = delete;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr int kOutsideCycles = 2;
#else
constexpr int kOutsideCycles = 8;
#endif

// The close as a script sends it from a connection of its own. The client waits for the server to
// answer before it hangs up: Xorg 21.1 (Xvfb too) closes a client that has hung up before it reads
// what the client sent last, so a one-shot sender that disconnects at once loses its close more often
// than not on a busy machine, whatever window it is sent to (xev's as well). The program
// never hears of such a close; it is the sender's to make sure of, as this one does.
void sendDeleteWindowAsOutsideClient(xcb_window_t window) {
  Connection sender;
  sender.raw = xcb_connect(nullptr, nullptr);
  ASSERT_EQ(xcb_connection_has_error(sender.raw), 0);
  sendDeleteWindow(sender.raw, window);
  std::free(xcb_get_input_focus_reply(sender.raw, xcb_get_input_focus(sender.raw), nullptr));
}

TEST_F(OutsideCloseTest, EveryCloseIsObeyedBesideBusyProcessesEarlyAndLate) {

  const BusyProcess load[2];
  for (const auto shownBeforeClose : {std::chrono::milliseconds(500), std::chrono::milliseconds(2000)}) {
    for (int cycle = 1; cycle <= kOutsideCycles; ++cycle) {
      SCOPED_TRACE("close " + std::to_string(shownBeforeClose.count()) + " ms after the window maps, start " +
                   std::to_string(cycle));
      testing_support::TempDir settings;
      std::filesystem::create_directories(settings / "photo-scaler");
      std::ofstream(settings / "photo-scaler" / "settings.json") << R"({"themeMode":"dark","locale":"en"})";
      const pid_t pid = startProgram(settings.path(), /*localeFromEnvironment=*/false);
      ASSERT_GT(pid, 0);
      const auto started = Clock::now();
      std::optional<xcb_window_t> window;
      while (!window && Clock::now() - started < kStartLimit && !waitForExit(pid, 0s)) {
        window = viewableWindowNamed(x, root, netWmName, kTitle);
        if (!window) std::this_thread::sleep_for(20ms);
      }
      if (!window) {
        ::kill(pid, SIGKILL);
        waitForExit(pid, kCloseLimit);
        FAIL() << "no window within 30 s";
      }
      std::this_thread::sleep_for(shownBeforeClose);
      sendDeleteWindowAsOutsideClient(*window);
      const auto code = waitForExit(pid, kCloseLimit);
      if (!code) {
        ::kill(pid, SIGKILL);
        waitForExit(pid, kCloseLimit);
        FAIL() << "the close was not obeyed within 10 s";
      }
      EXPECT_EQ(*code, 0);
    }
  }
}

}  // namespace
