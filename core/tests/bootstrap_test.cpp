/*
 * Checks application start-up: which folder holds the settings, in what order the window, the
 * settings store and the mounted root come up, and how failures end. A fake environment replaces
 * the real variables and a recording shell replaces the real window, so each test can compare the
 * exact calls made. The fixture points the data folder into a temporary directory, and the
 * container that run returns owns the store until it is destroyed. The last test covers the
 * providers that fail unless start-up has overridden them.
 */
#include "app/bootstrap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app_providers.h"
#include "testing/testdata.h"

namespace mornel {
namespace {

namespace fs = std::filesystem;

const AppSpec kSpec{"photo-scaler",         "Photo Scaler", "0.1.0",   "Mornel",
                    "https://example.test", {1100, 760},    {680, 480}};

StartupEnvironment fakeEnvironment(std::map<std::string, std::string> variables,
                                   std::string temporary = "/tmp/t") {
  // The map and the temporary path are captured by value, so the lookups stay valid after this
  // function returns. A missing variable gives nullopt while an empty one gives an empty string,
  // which lets the cases tell the two apart.
  return {[variables](std::string_view name) -> std::optional<std::string> {
            const auto found = variables.find(std::string(name));
            if (found == variables.end()) return std::nullopt;
            return found->second;
          },
          [temporary] { return temporary; }};
}

TEST(SettingsDirectoryTest, ChoosesTheFolderFromTheEnvironment) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> variables;
    std::string folder;
  };
#ifdef _WIN32
  // The data folder gets only the application id appended, while the other bases get the vendor
  // and then the id. The separator added is a backslash, but those already in the base are kept,
  // as in "/tmp/t\Mornel\photo-scaler".
  const std::vector<Case> cases = {
      {"data dir wins",
       {{"MORNEL_DATA_DIR", "D:\\portable"}, {"APPDATA", "C:\\Users\\u\\AppData\\Roaming"}},
       "D:\\portable\\photo-scaler"},
      {"data dir ending in a backslash", {{"MORNEL_DATA_DIR", "D:\\portable\\"}}, "D:\\portable\\photo-scaler"},
      {"data dir ending in a slash", {{"MORNEL_DATA_DIR", "D:/portable/"}}, "D:/portable/photo-scaler"},
      {"relative data dir as given", {{"MORNEL_DATA_DIR", "portable"}}, "portable\\photo-scaler"},
      {"spaces are a folder name", {{"MORNEL_DATA_DIR", "  "}}, "  \\photo-scaler"},
      {"empty data dir is unset",
       {{"MORNEL_DATA_DIR", ""}, {"APPDATA", "C:\\Users\\u\\AppData\\Roaming"}},
       "C:\\Users\\u\\AppData\\Roaming\\Mornel\\photo-scaler"},
      {"HOME and XDG do not count", {{"XDG_CONFIG_HOME", "C:\\x"}, {"HOME", "C:\\h"}}, "/tmp/t\\Mornel\\photo-scaler"},
      {"nothing set: temporary folder", {}, "/tmp/t\\Mornel\\photo-scaler"},
  };
#else
  // The data folder beats APPDATA, and XDG_CONFIG_HOME beats HOME if it is absolute: "config" is
  // skipped and /home/u gives /home/u/.config/Mornel/photo-scaler. An empty variable counts as
  // unset, but one made of spaces is used.
  const std::vector<Case> cases = {
      {"data dir wins",
       {{"MORNEL_DATA_DIR", "/portable"}, {"APPDATA", "/roaming"}},
       "/portable/photo-scaler"},
      {"data dir ending in a separator", {{"MORNEL_DATA_DIR", "/portable/"}}, "/portable/photo-scaler"},
      {"relative data dir as given", {{"MORNEL_DATA_DIR", "portable"}}, "portable/photo-scaler"},
      {"spaces are a folder name", {{"MORNEL_DATA_DIR", "  "}}, "  /photo-scaler"},
      {"empty data dir is unset",
       {{"MORNEL_DATA_DIR", ""}, {"APPDATA", "/home/u/AppData/Roaming"}},
       "/home/u/AppData/Roaming/Mornel/photo-scaler"},
      {"nothing set: temporary folder", {}, "/tmp/t/Mornel/photo-scaler"},
      {"XDG config home",
       {{"XDG_CONFIG_HOME", "/x/config"}, {"HOME", "/home/u"}},
       "/x/config/Mornel/photo-scaler"},
      {"relative XDG config home is ignored",
       {{"XDG_CONFIG_HOME", "config"}, {"HOME", "/home/u"}},
       "/home/u/.config/Mornel/photo-scaler"},
      {"home", {{"HOME", "/home/u/"}}, "/home/u/.config/Mornel/photo-scaler"},
      {"empty APPDATA and XDG are unset",
       {{"APPDATA", ""}, {"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}},
       "/home/u/.config/Mornel/photo-scaler"},
  };
#endif
  for (const auto& [name, variables, folder] : cases) {
    EXPECT_EQ(MornelBootstrap::settingsDirectory(kSpec, fakeEnvironment(variables)), folder) << name;
  }
}

// Stands in for the real window and logs each call in order. The log entry is written before the
// optional throw, so a failed preparation still shows in the calls. The theme is read during mount
// itself, which proves the settings were already loaded at that moment and not just by the end of
// run.
class RecordingShell : public AppShell {
 public:
  void prepareWindow(const AppSpec& spec) override {
    calls.push_back("prepareWindow " + spec.displayName);
    if (windowFails) throw std::runtime_error("no window manager");
  }
  void mount(ProviderContainer& root) override {
    calls.push_back("mount");
    themeAtMount = root.read(settingsServiceProvider)->getString("themeMode");
    for (const auto& entry : root.overrides()) mountedOverrides.push_back(entry.provider().name());
  }

  bool windowFails = false;
  std::vector<std::string> calls;
  std::optional<std::string> themeAtMount;
  std::vector<std::string> mountedOverrides;
};

// The default of 0 differs from the 7 used in the override, so reading 7 shows that the override
// took effect.
const Provider<int> extraProvider{"extraProvider", [](Ref&) { return 0; }};

class BootstrapTest : public ::testing::Test {
 protected:
  // APPDATA points to a second folder that must stay unused, so a test can detect a write to the
  // wrong place by checking whether it exists.
  StartupEnvironment environment() const {
    return fakeEnvironment(
        {{"MORNEL_DATA_DIR", (temp_ / "portable").string()}, {"APPDATA", (temp_ / "roaming").string()}});
  }
  fs::path settingsFile() const { return temp_ / "portable" / "photo-scaler" / "settings.json"; }

  testing_support::TempDir temp_;
  RecordingShell shell_;
};

TEST_F(BootstrapTest, RunMountsTheRootWithTheSpecTheLoadedStoreAndTheExtrasInOrder) {
  // An output stream does not create missing folders, so the path has to exist first. The
  // temporary stream closes at the end of its statement, so the text is on disk before run reads
  // it.
  fs::create_directories(settingsFile().parent_path());
  std::ofstream(settingsFile()) << R"({"themeMode": "dark"})";

  auto root = MornelBootstrap::run(kSpec, shell_, {extraProvider.overrideWithValue(7)}, environment());

  EXPECT_EQ(shell_.calls, (std::vector<std::string>{"prepareWindow Photo Scaler", "mount"}));
  EXPECT_EQ(shell_.themeAtMount, "dark") << "the file is read before anything is mounted";
  EXPECT_EQ(shell_.mountedOverrides,
            (std::vector<std::string>{"appSpecProvider", "settingsServiceProvider", "extraProvider"}));
  EXPECT_EQ(root->read(appSpecProvider), kSpec);
  EXPECT_EQ(root->read(extraProvider), 7);
  EXPECT_FALSE(fs::exists(temp_ / "roaming")) << "nothing under APPDATA is touched";
}

TEST_F(BootstrapTest, RootOwnsTheStoreAndItsEndFinishesPendingWrites) {
  auto root = MornelBootstrap::run(kSpec, shell_, {}, environment());
  (void)root->read(settingsServiceProvider)->setString("locale", "de");
  // Destroying the container must complete the write started above, since the file is read
  // straight afterwards. The expected text also fixes the format: two-space indentation and no
  // final newline.
  root.reset();
  std::ifstream in(settingsFile());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\n  \"locale\": \"de\"\n}");
}

TEST_F(BootstrapTest, FailingWindowPreparationDoesNotStopStartUp) {
  // The preparation is logged before it throws, so "mount" as the last call shows that start-up
  // went on past the exception.
  shell_.windowFails = true;
  auto root = MornelBootstrap::run(kSpec, shell_, {}, environment());
  EXPECT_EQ(shell_.calls.back(), "mount");
  EXPECT_TRUE(fs::is_directory(settingsFile().parent_path()));
}

TEST_F(BootstrapTest, UncreatableSettingsFolderEndsStartUpWithAMessageNamingIt) {
  // A regular file in the place of the parent folder makes creating the subfolder fail.
  std::ofstream(temp_ / "portable") << "a file where the folder should be";
  const std::string folder = (temp_ / "portable" / "photo-scaler").string();

  ::testing::internal::CaptureStderr();
  // The exception from run leaves the lambda before its return, so the non-zero code comes from
  // guardedMain, which also writes the report to standard error.
  const int exitCode = MornelBootstrap::guardedMain(kSpec, [&] {
    auto root = MornelBootstrap::run(kSpec, shell_, {}, environment());
    return 0;
  });
  const std::string report = ::testing::internal::GetCapturedStderr();

  EXPECT_NE(exitCode, 0);
  EXPECT_NE(report.find(folder), std::string::npos) << report;
  // The window is prepared before the settings folder is created, so that one call is still
  // expected here.
  EXPECT_EQ(shell_.calls, std::vector<std::string>{"prepareWindow Photo Scaler"}) << "nothing is mounted";
}

TEST(AppProvidersTest, ReadingWithoutTheBootstrapOverrideFailsWithItsMessage) {
  ProviderContainer bare;
  // Only UnimplementedError is caught, so another exception type fails the test. FAIL returns from
  // the test at once, so the second provider is not tried if the first read succeeds.
  try {
    bare.read(appSpecProvider);
    FAIL() << "appSpecProvider must fail";
  } catch (const UnimplementedError& error) {
    EXPECT_STREQ(error.what(), "appSpecProvider must be overridden by MornelBootstrap.run");
  }
  try {
    bare.read(settingsServiceProvider);
    FAIL() << "settingsServiceProvider must fail";
  } catch (const UnimplementedError& error) {
    EXPECT_STREQ(error.what(), "settingsServiceProvider must be overridden by MornelBootstrap.run");
  }
}

}  // namespace
}  // namespace mornel
