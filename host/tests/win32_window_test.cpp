/*
 * Opens real windows through Win32Window, sends them messages and reads back what Windows itself
 * reports. TestWindow fixes the monitor DPI, so the expected sizes do not depend on the screen,
 * and counts the hook calls. The tests share the registered window class and the thread's message
 * queue, so a window object or quit message left behind can disturb a later test. The app-mode
 * tests write to the user's registry and restore its number afterwards.
 */
#include "win32_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace host {
namespace {

// A window with a fixed monitor DPI that counts the calls of its hooks.
class TestWindow : public Win32Window {
 public:
  // With createSucceeds false, AfterCreate reports failure although the window itself was created.
  explicit TestWindow(unsigned dpi = 96, bool createSucceeds = true)
      : Win32Window([dpi](HMONITOR) { return dpi; }), createSucceeds_(createSucceeds) {}

  int afterCreateCalls = 0;
  int beforeTeardownCalls = 0;

 protected:
  bool AfterCreate() override {
    ++afterCreateCalls;
    return createSucceeds_;
  }
  void BeforeTeardown() override { ++beforeTeardownCalls; }

 private:
  bool createSucceeds_;
};

// Origin and size are given for 96 DPI; Open scales both by dpi / 96.
constexpr Origin kHostOrigin{10, 10};
constexpr Extent kHostSize{1280, 720};

bool ClassRegistered() {
  WNDCLASSW windowClass{};
  return GetClassInfoW(GetModuleHandleW(nullptr), kWindowClassName, &windowClass) != 0;
}

// Takes a quit message off this thread's queue; its exit code, or nothing when there was none.
std::optional<WPARAM> TakeQuitMessage() {
  // The filter lets only WM_QUIT through, so other messages stay queued. The call does not wait.
  MSG message{};
  if (!PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return std::nullopt;
  return message.wParam;
}

RECT WindowArea(HWND window) {
  RECT area{};
  GetWindowRect(window, &area);
  return area;
}

SIZE SizeOf(const RECT& area) { return {area.right - area.left, area.bottom - area.top}; }

// An edit control standing in for the engine's view.
HWND CreateContent(HWND parent) {
  // Starts at 10 by 10, so a match with the client area can only come from the window resizing it.
  return CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

struct ScalingCase {
  const char* name;
  unsigned dpi;
  // Edges, not a size: right is the scaled left plus the scaled width. At 144 DPI that is 15 +
  // 1920 = 1935, and the bottom is 15 + 1080 = 1095.
  RECT expected;
};

class Win32WindowScalingTest : public ::testing::TestWithParam<ScalingCase> {};

TEST_P(Win32WindowScalingTest, OpensAtTheOriginAndSizeScaledToTheMonitorDpiTruncated) {
  TestWindow window(GetParam().dpi);
  ASSERT_TRUE(window.Open(L"photo_scaler", kHostOrigin, kHostSize));
  const RECT area = WindowArea(window.Handle());
  const RECT& expected = GetParam().expected;
  EXPECT_EQ(area.left, expected.left);
  EXPECT_EQ(area.top, expected.top);
  EXPECT_EQ(area.right, expected.right);
  EXPECT_EQ(area.bottom, expected.bottom);
  EXPECT_FALSE(IsWindowVisible(window.Handle())) << "the window waits hidden for its first frame";
}

INSTANTIATE_TEST_SUITE_P(Dpis, Win32WindowScalingTest,
                         ::testing::Values(ScalingCase{"dpi96", 96, {10, 10, 1290, 730}},
                                           ScalingCase{"dpi144", 144, {15, 15, 1935, 1095}},
                                           // 12.5 truncates to 12.
                                           ScalingCase{"dpi120", 120, {12, 12, 1612, 912}}),
                         [](const ::testing::TestParamInfo<ScalingCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Win32WindowTest, OpenRunsAfterCreateAndFailsWithIt) {
  TestWindow window(96, false);
  EXPECT_FALSE(window.Open(L"photo_scaler", kHostOrigin, kHostSize));
  // The hook must have run once; a window that failed before reaching it would also make Open
  // return false.
  EXPECT_EQ(window.afterCreateCalls, 1);
}

TEST(Win32WindowTest, OpeningAgainDestroysTheFirstWindow) {
  TestWindow window;
  ASSERT_TRUE(window.Open(L"first", kHostOrigin, kHostSize));
  const HWND first = window.Handle();
  ASSERT_TRUE(window.Open(L"second", kHostOrigin, kHostSize));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_TRUE(IsWindow(window.Handle()));
  EXPECT_NE(window.Handle(), first);
}

TEST(Win32WindowTest, ClosingTheWindowTearsDownThroughItsObject) {
  TestWindow window;
  ASSERT_TRUE(window.Open(L"photo_scaler", kHostOrigin, kHostSize));
  const HWND handle = window.Handle();
  // Counted after Open, so the comparison holds whatever opening added.
  const int teardownsBefore = window.beforeTeardownCalls;
  // SendMessageW returns only once the message is handled, so the results can be checked without a
  // message loop.
  SendMessageW(handle, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(window.Handle(), nullptr);
  EXPECT_GT(window.beforeTeardownCalls, teardownsBefore);
  EXPECT_TRUE(ClassRegistered()) << "the object still exists and may open again";
}

TEST(Win32WindowTest, ContentFillsTheClientAreaAndFollowsResizes) {
  TestWindow window;
  ASSERT_TRUE(window.Open(L"photo_scaler", kHostOrigin, kHostSize));
  const HWND content = CreateContent(window.Handle());
  ASSERT_NE(content, nullptr);
  window.AttachContent(content);
  EXPECT_EQ(GetParent(content), window.Handle());
  EXPECT_EQ(SizeOf(WindowArea(content)).cx, SizeOf(window.ClientArea()).cx);
  EXPECT_EQ(SizeOf(WindowArea(content)).cy, SizeOf(window.ClientArea()).cy);

  SetWindowPos(window.Handle(), nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const SIZE client = SizeOf(window.ClientArea());
  // Guards the comparison below: a window still at its opening size would have content that
  // matches its client area too.
  ASSERT_LT(client.cx, 800) << "the window did not shrink";
  EXPECT_EQ(SizeOf(WindowArea(content)).cx, client.cx);
  EXPECT_EQ(SizeOf(WindowArea(content)).cy, client.cy);
}

TEST(Win32WindowTest, DpiChangeAppliesTheSuggestedRectangle) {
  TestWindow window;
  ASSERT_TRUE(window.Open(L"photo_scaler", kHostOrigin, kHostSize));
  // The size is 1280 by 720 times 120 / 96. The window's own DPI function still answers 96 and the
  // position is new, so these numbers can only come from the rectangle passed along.
  RECT suggested{30, 40, 30 + 1600, 40 + 900};
  SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
  const RECT area = WindowArea(window.Handle());
  EXPECT_EQ(area.left, 30);
  EXPECT_EQ(area.top, 40);
  EXPECT_EQ(SizeOf(area).cx, 1600);
  EXPECT_EQ(SizeOf(area).cy, 900);
}

TEST(Win32WindowTest, ActivationPutsTheFocusIntoTheContent) {
  TestWindow window;
  ASSERT_TRUE(window.Open(L"photo_scaler", kHostOrigin, kHostSize));
  window.ShowNormal();
  const HWND content = CreateContent(window.Handle());
  window.AttachContent(content);
  // Takes the focus away from the content first, or the last check could pass without the
  // activation doing anything.
  SetFocus(window.Handle());
  ASSERT_NE(GetFocus(), content);
  // Sent directly, so the outcome does not depend on Windows letting the test come to the
  // foreground.
  SendMessageW(window.Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(GetFocus(), content);
}

class Win32WindowQuitTest : public ::testing::TestWithParam<bool> {};

TEST_P(Win32WindowQuitTest, DestroyingPostsQuitOnlyWhenAsked) {
  const bool quitWhenDestroyed = GetParam();
  // Empties the queue of quit messages from earlier tests on this thread; one left over would look
  // like this window's.
  while (TakeQuitMessage()) {
  }
  TestWindow window;
  ASSERT_TRUE(window.Open(L"photo_scaler", kHostOrigin, kHostSize));
  window.SetQuitWhenDestroyed(quitWhenDestroyed);
  DestroyWindow(window.Handle());
  // When asked, the quit message carries exit code 0; otherwise there must be none at all.
  EXPECT_EQ(TakeQuitMessage(), quitWhenDestroyed ? std::optional<WPARAM>(0) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Flag, Win32WindowQuitTest, ::testing::Bool());

TEST(Win32WindowTest, ClassLivesAsLongAsAnyWindowObjectAndComesBackForALaterOpen) {
  // The class is shared by the whole process, so this test needs all earlier window objects gone.
  ASSERT_FALSE(ClassRegistered()) << "an earlier test left a window object behind";
  // Held by pointer so that each object can be destroyed at a chosen moment.
  auto first = std::make_unique<TestWindow>();
  auto second = std::make_unique<TestWindow>();
  ASSERT_TRUE(first->Open(L"first", kHostOrigin, kHostSize));
  ASSERT_TRUE(second->Open(L"second", kHostOrigin, kHostSize));
  EXPECT_TRUE(ClassRegistered());

  first.reset();
  EXPECT_TRUE(ClassRegistered()) << "a window object is left";
  // Read before the reset, because the object cannot be asked afterwards.
  const HWND secondHandle = second->Handle();
  second.reset();
  EXPECT_FALSE(IsWindow(secondHandle));
  EXPECT_FALSE(ClassRegistered());

  // Registration is not a one-time step: an Open after the last object has gone must register the
  // class again.
  TestWindow later;
  EXPECT_TRUE(later.Open(L"later", kHostOrigin, kHostSize));
  EXPECT_TRUE(ClassRegistered());
}

// Sets the user's app-mode value for one test and puts the old one back afterwards.
class AppModeTest : public ::testing::Test {
 protected:
  static constexpr const wchar_t* kKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
  static constexpr const wchar_t* kValue = L"AppsUseLightTheme";

  void SetUp() override {
    DWORD size = sizeof saved_;
    // True only if a number could be read; saved_ means nothing otherwise.
    hadValue_ = RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_DWORD, nullptr, &saved_, &size) ==
                ERROR_SUCCESS;
  }
  void TearDown() override {
    // Without a saved number the value is deleted, so that one written by a test does not stay and
    // change the user's theme.
    if (hadValue_)
      RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_DWORD, &saved_, sizeof saved_);
    else
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue);
  }

  static void SetNumber(DWORD value) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_DWORD, &value, sizeof value),
              ERROR_SUCCESS);
  }

  bool hadValue_ = false;
  DWORD saved_ = 0;
};

TEST_F(AppModeTest, ZeroMeansDarkAnyOtherNumberLight) {
  SetNumber(0);
  EXPECT_EQ(SystemAppModeIsDark(), true);
  SetNumber(1);
  EXPECT_EQ(SystemAppModeIsDark(), false);
  // Neither 0 nor 1, to show that the check is for zero and not for one.
  SetNumber(7);
  EXPECT_EQ(SystemAppModeIsDark(), false);
}

TEST_F(AppModeTest, MissingOrTextValueLeavesTheTitleBarAlone) {
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue);
  // No value is a third answer, distinct from light, and must not turn into false.
  EXPECT_EQ(SystemAppModeIsDark(), std::nullopt);
  // Two wide characters take 4 bytes, as long as a DWORD, so only the registry type tells them
  // apart. Read as a number, the text would be 0x30 and pass for light.
  const wchar_t text[] = L"0";
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_SZ, text, sizeof text), ERROR_SUCCESS);
  EXPECT_EQ(SystemAppModeIsDark(), std::nullopt);
}

}  // namespace
}  // namespace host
