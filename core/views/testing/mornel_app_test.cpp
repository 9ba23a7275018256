/*
 * Runs the whole application inside a test window, with its surroundings replaced by fixed ones.
 * start() builds the options (environment, locale sources, link recorder), creates the window and
 * hands both to startMornelApp; stop() takes the window down again. The scratch data folder
 * belongs to the fixture and not to one run, so a test can stop, start again and find the settings
 * it stored before.
 */
#include "mornel_app_test.h"

#include <QDir>
#include <QPainter>
#include <QTest>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/app_providers.h"
#include "app/locale_controller.h"
#include "services/settings.h"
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
  // A second start() in one test closes the running window first; without one, stop() does
  // nothing.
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
  // The locale is copied here, so changing systemLocale after start() has no effect on the running
  // application.
  options.overrides.push_back(localeSourcesProvider.overrideWithValue(LocaleSources{
      .environment = [] { return std::optional<std::string>(); },
      .installer = [](const std::string&) { return std::optional<std::string>(); },
      .system = [locale = systemLocale] { return std::optional<std::string>(locale); },
  }));
  // The recorder shares ownership of the list, so it stays valid for as long as the override is
  // kept. The future it returns is already completed, so a press on a link never waits.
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
  // The pointer is not owned; clearing it makes storedString() read the file without asking for a
  // store that is gone.
  app_ = nullptr;
  QApplication::processEvents();
}

void MornelAppTest::settle() { QTest::qWait(300); }

void MornelAppTest::saveScreenshot(const QString& name, const std::vector<QWidget*>& popups) {
  const QString folder = qEnvironmentVariable("PHOTO_SCALER_SCREENSHOTS");
  ASSERT_FALSE(folder.isEmpty());
  settle();
  // The canvas grows to hold pop-ups that reach past the window, as a menu taller than it does.
  QRect canvas = window_->rect();
  std::vector<std::pair<QPoint, QPixmap>> layers;
  for (QWidget* popup : popups) {
    const QPoint at = window_->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
    layers.emplace_back(at, popup->grab());
    // A menu of 200x100 at (900, 700) over a window of 1100x760 makes the canvas 1100x800.
    canvas |= QRect(at, popup->size());
  }
  QPixmap shot(canvas.size() * window_->devicePixelRatioF());
  shot.setDevicePixelRatio(window_->devicePixelRatioF());
  shot.fill(Qt::transparent);
  {
    QPainter painter(&shot);
    // A pop-up that starts left of or above the window gives the canvas a negative corner; with a
    // left edge of -20 everything moves right by 20, so nothing is cut off. The enclosing block
    // ends the painter before the picture is saved.
    painter.translate(-canvas.topLeft());
    painter.drawPixmap(0, 0, window_->grab());
    for (const auto& [at, picture] : layers) painter.drawPixmap(at, picture);
  }
  const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
  EXPECT_TRUE(shot.save(file)) << file.toStdString();
}

std::optional<std::string> MornelAppTest::storedString(const std::string& key) {
  if (app_ != nullptr) {
    // Writes may still be pending while the application runs, so they are flushed before the file
    // is read.
    if (auto* store = dynamic_cast<JsonSettingsService*>(root().read(settingsServiceProvider).get())) store->flush();
  }
  // With exceptions off, empty or malformed text parses to a discarded value, which is no object
  // and so gives nothing.
  const auto stored = nlohmann::json::parse(storedSettingsText(), nullptr, false);
  if (!stored.is_object() || !stored.contains(key) || !stored[key].is_string()) return std::nullopt;
  return stored[key].get<std::string>();
}

std::filesystem::path MornelAppTest::settingsFile() const { return dataDir_.path() / specId_ / "settings.json"; }

std::string MornelAppTest::storedSettingsText() const {
  std::ifstream file(settingsFile(), std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace mornel::views_testing
