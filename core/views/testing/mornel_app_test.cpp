#include "mornel_app_test.h"

#include <fstream>
#include <sstream>

#include "app/locale_controller.h"
#include "app/url_opener_provider.h"
#include "shell.h"
#include "ui/active_theme.h"

namespace mornel::views_testing {

AppSpec testAppSpec() {
  return AppSpec{.id = "photo-scaler",
                 .displayName = "Photo Scaler",
                 .version = "0.1.0",
                 .vendor = "Mornel",
                 .website = "https://mornel.example",
                 .defaultWindowSize = {1100, 760},
                 .minWindowSize = {680, 480}};
}

QWidget* emptyShellHome(ProviderContainer& root, QWidget* parent) { return new MornelShell(root, parent); }

MornelAppTest::~MornelAppTest() { stop(); }

MornelApp& MornelAppTest::start(const AppSpec& spec, const HomeBuilder& home, std::vector<Override> overrides) {
  stop();
  specId_ = spec.id;
  const std::string dataDir = dataDir_.path().string();
  MornelStartOptions options;
  options.environment.variable = [dataDir](std::string_view name) -> std::optional<std::string> {
    if (name == "MORNEL_DATA_DIR") return dataDir;
    return std::nullopt;
  };
  options.environment.temporaryFolder = [dataDir] { return dataDir; };
  options.platformBrightness = [] { return std::optional<Brightness>(Brightness::light); };
  options.overrides.push_back(localeSourcesProvider.overrideWithValue(LocaleSources{
      .environment = [] { return std::optional<std::string>(); },
      .installer = [](const std::string&) { return std::optional<std::string>(); },
      .system = [locale = systemLocale] { return std::optional<std::string>(locale); },
  }));
  options.overrides.push_back(urlOpenerProvider.overrideWithValue([urls = openedUrls_](const std::string& url) {
    urls->push_back(url);
    CompletionPromise done;
    done.setValue({});
    return done.future();
  }));
  for (auto& extra : overrides) options.overrides.push_back(std::move(extra));

  window_ = std::make_unique<QWidget>();
  window_->setWindowTitle(QStringLiteral("photo_scaler"));
  app_ = startMornelApp(*window_, spec, home, std::move(options));
  // A portal on the test machine must not decide the theme.
  setSystemBrightness(Brightness::light);
  QApplication::processEvents();
  return *app_;
}

void MornelAppTest::setSystemBrightness(Brightness brightness) {
  root().notifier(systemBrightnessProvider).set(brightness);
}

void MornelAppTest::stop() {
  if (!window_) return;
  window_->close();
  window_.reset();
  app_ = nullptr;
  QApplication::processEvents();
}

std::filesystem::path MornelAppTest::settingsFile() const { return dataDir_.path() / specId_ / "settings.json"; }

std::string MornelAppTest::storedSettingsText() const {
  std::ifstream file(settingsFile(), std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace mornel::views_testing
