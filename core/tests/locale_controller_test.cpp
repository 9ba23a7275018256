/*
 * Runs the locale provider through simulated program starts and checks which source decides and
 * what is left in the settings. Each start builds a new container over a new settings service,
 * with fake environment, installer and system sources, while the folder on disk carries over.
 * Reading the provider makes the choice; the stored text is then read back through a separate
 * service.
 */
#include "app/locale_controller.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/app_providers.h"
#include "services/settings.h"
#include "testing/testdata.h"

namespace mornel {
namespace {

using Text = std::optional<std::string>;

// One start of the program with a settings folder that survives into the next start.
class LocaleControllerTest : public testing::Test {
 protected:
  // A field left at nullopt means that the source has nothing to say, so a test names just the
  // sources it needs.
  struct Start {
    Text environment = std::nullopt;
    Text installer = std::nullopt;
    Text system = std::nullopt;
  };

  MornelLocale start(const Start& sources) {
    // The previous start is taken down before a new service opens the same folder, the container
    // first because it was handed the service.
    root_.reset();
    settings_.reset();
    installerReads_ = 0;
    settings_ = std::make_shared<JsonSettingsService>(dir_->path().string());
    // The lambdas copy the sources, because they stay with the container after this call has
    // returned and its argument is gone.
    LocaleSources fake{
        .environment = [=] { return sources.environment; },
        .installer =
            [this, sources](const std::string& appId) {
              ++installerReads_;
              EXPECT_EQ(appId, "photo-scaler");
              return sources.installer;
            },
        .system = [=] { return sources.system; },
    };
    AppSpec spec;
    spec.id = "photo-scaler";
    root_ = std::make_unique<ProviderContainer>(std::vector<Override>{
        appSpecProvider.overrideWithValue(spec), settingsServiceProvider.overrideWithValue(settings_),
        localeSourcesProvider.overrideWithValue(fake)});
    return root_->read(mornelLocaleProvider);
  }
  Text storedLocale() {
    // Flushed first, so that the second service finds on disk what a later start would find.
    settings_->flush();
    return JsonSettingsService(dir_->path().string()).getString("locale");
  }
  void store(const std::string& code) {
    JsonSettingsService settings(dir_->path().string());
    settings.setString("locale", code).get();
  }

  // Both users of the folder go before the assignment destroys the old TempDir. Without a new
  // folder, the locale stored by one start would decide the next.
  void freshFolder() {
    root_.reset();
    settings_.reset();
    dir_ = std::make_unique<testing_support::TempDir>();
  }

  // Declared first and so destroyed last: the container and the service are gone before their
  // folder is.
  std::unique_ptr<testing_support::TempDir> dir_ = std::make_unique<testing_support::TempDir>();
  std::shared_ptr<JsonSettingsService> settings_;
  std::unique_ptr<ProviderContainer> root_;
  // Counts the reads of the current start only, as start() sets it back to zero.
  int installerReads_ = 0;
};

TEST_F(LocaleControllerTest, FirstStartTakesTheSystemLocaleAndStoresIt) {
  EXPECT_EQ(start({.system = "de-DE"}), MornelLocale::de);
  EXPECT_EQ(storedLocale(), "de");
  EXPECT_EQ(installerReads_, 1);
}

TEST_F(LocaleControllerTest, EnvironmentOnFirstStartIsKeptForLaterStarts) {
  EXPECT_EQ(start({.environment = "ja", .system = "de-DE"}), MornelLocale::ja);
  // The environment is absent this time, so "ja" can only come from the settings; otherwise the
  // system would give German.
  EXPECT_EQ(start({.system = "de-DE"}), MornelLocale::ja);
}

TEST_F(LocaleControllerTest, EnvironmentWinsOverStoredWithoutReplacingIt) {
  store("ru");
  EXPECT_EQ(start({.environment = "pt_BR"}), MornelLocale::pt);
  EXPECT_EQ(storedLocale(), "ru");
}

TEST_F(LocaleControllerTest, StoredTextThatNamesNoLanguageSkipsTheInstallerAndStays) {
  // An unusable text still shows that this is not a first start: the installer is not asked, the
  // system decides, and the text is not overwritten.
  store("xx");
  EXPECT_EQ(start({.installer = "Russian", .system = "sv_SE.UTF-8"}), MornelLocale::sv);
  EXPECT_EQ(installerReads_, 0);
  EXPECT_EQ(storedLocale(), "xx");
}

TEST_F(LocaleControllerTest, InstallerRecordDecidesOnFirstStart) {
  const struct {
    Text installer = std::nullopt;
    MornelLocale expected;
  } cases[] = {
      {"English", MornelLocale::en}, {"Russian", MornelLocale::ru},
      {"deutsch", MornelLocale::fr},  // not a recognised name: the system locale decides
      {"", MornelLocale::fr},
  };
  for (const auto& testCase : cases) {
    // Every case must be a first start, and the case before has stored its result.
    freshFolder();
    EXPECT_EQ(start({.installer = testCase.installer, .system = "fr-FR"}), testCase.expected)
        << *testCase.installer;
  }
}

TEST_F(LocaleControllerTest, NoSourceGivesEnglishAndStoresIt) {
  EXPECT_EQ(start({}), MornelLocale::en);
  EXPECT_EQ(storedLocale(), "en");
}

TEST_F(LocaleControllerTest, SetPublishesAtOnceAndStores) {
  start({.system = "en-US"});
  std::optional<MornelLocale> heard;
  auto subscription = root_->listen(mornelLocaleProvider, [&](const MornelLocale& locale) { heard = locale; });
  auto written = root_->notifier(mornelLocaleProvider).set(MornelLocale::ko);
  // Checked before waiting for the write, so the listener must have been called within set().
  EXPECT_EQ(heard, MornelLocale::ko);
  written.get();
  EXPECT_EQ(storedLocale(), "ko");
}

}  // namespace
}  // namespace mornel
