#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "di/app_spec.h"
#include "di/resizer_provider.h"
#include "imaging/encode.h"
#include "mornel_app_test.h"
#include "photo_scaler_home.h"
#include "testing/testdata.h"

namespace photo_scaler::views_testing {

namespace fs = std::filesystem;

// A run that ends when the test says so: it hands out its control and completes with the outcomes
// the test gives, so a busy screen can be looked at for as long as needed.
class HeldRun {
 public:
  ResizeRunner runner() {
    return [this](std::vector<std::string> files, ResizeOptions, RunControl control) {
      files_ = std::move(files);
      control_ = std::move(control);
      promise_ = std::make_unique<mornel::Promise<std::vector<ResizeOutcome>>>();
      return promise_->future();
    };
  }
  bool started() const { return promise_ != nullptr; }
  const std::vector<std::string>& files() const { return files_; }
  // Whether the run was asked to stop through its control.
  bool stopAsked() const { return control_.stop.stop_requested(); }
  // As the worker reports a finished file.
  void finishFile(std::size_t finished) { control_.onFileDone(finished, files_.size()); }
  void complete(std::vector<ResizeOutcome> outcomes) {
    promise_->setValue(std::move(outcomes));
    promise_.reset();
  }

 private:
  std::vector<std::string> files_;
  RunControl control_;
  std::unique_ptr<mornel::Promise<std::vector<ResizeOutcome>>> promise_;
};

// The real home screen over the real frame and controller, a scratch settings folder and a scratch
// folder for images.
class HomeTest : public mornel::views_testing::MornelAppTest {
 protected:
  // Starts with `settingsJson` as the stored settings when given, and the held run instead of the
  // real batch when asked for.
  PhotoScalerHome& startHome(const char* settingsJson = nullptr, HeldRun* held = nullptr) {
    if (settingsJson != nullptr) {
      fs::create_directories(dataFolder() / photoScalerSpec().id);
      const std::string text = settingsJson;
      testing_support::writeBytes(dataFolder() / photoScalerSpec().id / "settings.json", {text.begin(), text.end()});
    }
    std::vector<mornel::Override> overrides;
    if (held != nullptr) overrides.push_back(resizeRunnerProvider.overrideWithValue(held->runner()));
    start(photoScalerSpec(), [](auto& root, auto* parent) { return new PhotoScalerHome(root, parent); },
          std::move(overrides));
    return *home();
  }

  PhotoScalerHome* home() { return find<PhotoScalerHome>(QStringLiteral("screenshot-root")); }
  ResizerState state() { return root().read(resizerProvider); }
  ResizerController& controller() { return root().notifier(resizerProvider); }

  // An integer stored in settings.json once every write started so far has ended.
  std::optional<std::int64_t> storedInt(const std::string& key);

  // Replaces the field's whole text in one edit, as a paste over a selection does.
  static void replaceText(QLineEdit& edit, const QString& text);

  static bool waitUntil(const std::function<bool()>& done, int milliseconds = 20000) {
    return QTest::qWaitFor(done, milliseconds);
  }

  // An image written by our encoders into the images folder; returns its path.
  std::string writeImage(const std::string& name, int width, int height);
  fs::path images() const { return images_.path(); }

 private:
  testing_support::TempDir images_;
};

}  // namespace photo_scaler::views_testing
