#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/app_spec.h"
#include "app/bootstrap.h"
#include "state/provider.h"
#include "system_appearance.h"
#include "ui/color_scheme.h"

class QTranslator;

namespace mornel {

class QtExecutor;

// Builds the utility's home screen below the root; called once, at mount.
using HomeBuilder = std::function<QWidget*(ProviderContainer& root, QWidget* parent)>;

// The root view: applies the active theme (palette, style sheet, a 200 ms cross-fade when it
// changes) and the interface language (locale, Qt's own texts, CJK fonts) to the application,
// and holds the home screen. It owns the root scope: on destruction the views go first, then
// the root scope, whose settings store finishes its writes.
class MornelApp final : public QWidget {
  Q_OBJECT

 public:
  MornelApp(ProviderContainer& root, std::unique_ptr<QtExecutor> executor, const HomeBuilder& home,
            PlatformBrightness platformBrightness, QWidget* parent);
  ~MornelApp() override;

  ProviderContainer& root() { return root_; }
  QWidget* home() const { return home_; }

  // Takes the root scope that MornelBootstrap::run returned for this view.
  void adoptRoot(std::unique_ptr<ProviderContainer> root);

 private:
  void applyScheme(const ColorScheme& scheme);
  void applyLanguage();

  ProviderContainer& root_;
  std::unique_ptr<QtExecutor> executor_;
  std::unique_ptr<ProviderContainer> ownedRoot_;
  QWidget* home_ = nullptr;
  std::unique_ptr<QTranslator> qtTranslator_;
  QFont baseFont_;
  std::vector<Subscription> subscriptions_;
};

// What a start may change besides the defaults; tests use all of them.
struct MornelStartOptions {
  std::vector<Override> overrides;
  StartupEnvironment environment = systemStartupEnvironment();
  // The platform's dark setting where the portal is absent (Windows); empty elsewhere.
  PlatformBrightness platformBrightness;
};

// The start-up sequence in a top-level window: MornelBootstrap::run gives `window` its size,
// minimum size and title, opens the settings and mounts a MornelApp with the home screen into it,
// then shows and activates the window. Returns the root view, a child of `window`; throws as
// MornelBootstrap::run does (the window is then not shown).
MornelApp* startMornelApp(QWidget& window, const AppSpec& spec, const HomeBuilder& home,
                          MornelStartOptions options = {});

}  // namespace mornel
