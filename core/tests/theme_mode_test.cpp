/*
 * Checks how the theme mode is restored from the settings file and how toggling saves it. The
 * fixture joins a real JsonSettingsService to a ProviderContainer, so a mode travels from the file
 * through the service to the provider, and back again on a toggle.
 */
#include "app/theme_mode.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/app_providers.h"
#include "services/settings.h"
#include "testing/testdata.h"

namespace mornel {
namespace {

class ThemeModeTest : public testing::Test {
 protected:
  // A null text means no settings file at all. The file has to be written before the service is
  // made, so that the mode starts from it.
  ThemeMode startWith(const char* settingsText) {
    if (settingsText != nullptr) testing_support::writeBytes(*dir_ / "settings.json", bytesOf(settingsText));
    settings_ = std::make_shared<JsonSettingsService>(dir_->path().string());
    root_ = std::make_unique<ProviderContainer>(
        std::vector<Override>{settingsServiceProvider.overrideWithValue(settings_)});
    return root_->read(themeModeProvider);
  }
  std::string fileText() {
    // Waits for pending writes, so callers may toggle without waiting themselves.
    settings_->flush();
    const auto bytes = testing_support::readBytes(*dir_ / "settings.json");
    return {bytes.begin(), bytes.end()};
  }
  static std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

  // The container goes first because it shares ownership of the service. Only then does the second
  // reset destroy the service, before its folder is replaced.
  void freshFolder() {
    root_.reset();
    settings_.reset();
    dir_ = std::make_unique<testing_support::TempDir>();
  }

  // Members are destroyed in reverse order, so the folder outlives the service and the container.
  std::unique_ptr<testing_support::TempDir> dir_ = std::make_unique<testing_support::TempDir>();
  std::shared_ptr<JsonSettingsService> settings_;
  std::unique_ptr<ProviderContainer> root_;
};

TEST_F(ThemeModeTest, StoredNameIsMatchedExactly) {
  const struct {
    const char* file;
    ThemeMode expected;
  } cases[] = {
      {nullptr, ThemeMode::system},
      {R"({"themeMode": "light"})", ThemeMode::light},
      {R"({"themeMode": "dark"})", ThemeMode::dark},
      {R"({"themeMode": "Dark"})", ThemeMode::system},
      {R"({"themeMode": 2})", ThemeMode::system},
  };
  for (const auto& testCase : cases) {
    freshFolder();
    EXPECT_EQ(startWith(testCase.file), testCase.expected) << (testCase.file ? testCase.file : "no file");
  }
}

TEST_F(ThemeModeTest, ToggleCyclesAndPersistsEachStep) {
  ASSERT_EQ(startWith(nullptr), ThemeMode::system);
  auto& controller = root_->notifier(themeModeProvider);
  std::vector<ThemeMode> heard;
  auto subscription = root_->listen(themeModeProvider, [&](const ThemeMode& mode) { heard.push_back(mode); });

  controller.toggle().get();
  EXPECT_EQ(fileText(), "{\n  \"themeMode\": \"light\"\n}");
  // From light, these two steps pass dark and return to system. Neither is waited for, so the last
  // check relies on the flush in fileText().
  controller.toggle();
  controller.toggle();
  EXPECT_EQ(heard, (std::vector<ThemeMode>{ThemeMode::light, ThemeMode::dark, ThemeMode::system}));
  EXPECT_EQ(fileText(), "{\n  \"themeMode\": \"system\"\n}");
}

}  // namespace
}  // namespace mornel
