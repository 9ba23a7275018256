#include "module_entry.h"

#include <QFileInfo>
#include <QWidget>
#include <cstdio>

#include "app/bootstrap.h"
#include "control_panel.h"
#include "di/app_spec.h"
#include "instance_channel.h"
#include "logic/folder_walk.h"
#include "mornel_app.h"
#include "photo_scaler_home.h"
#include "theme_widgets.h"

#ifdef _WIN32
#include "win32_window.h"
#endif

namespace {

QWidget* photoScalerHome(mornel::ProviderContainer& root, QWidget* parent) {
  return new photo_scaler::PhotoScalerHome(root, parent);
}

mornel::PlatformBrightness platformBrightness() {
#ifdef _WIN32
  return []() -> std::optional<mornel::Brightness> {
    const auto dark = host::SystemAppModeIsDark();
    if (!dark) return std::nullopt;
    return *dark ? mornel::Brightness::dark : mornel::Brightness::light;
  };
#else
  return {};
#endif
}

// Absolute, as the list keeps them and as a running window of another current folder needs them.
// Options are not paths: the file managers name files by their absolute paths.
std::vector<std::string> commandLinePaths(int argc, const char* const* argv) {
  std::vector<std::string> paths;
  for (int i = 0; i < argc; ++i)
    if (argv[i][0] != '-') paths.push_back(photo_scaler::nativePath(QFileInfo(QString::fromUtf8(argv[i])).absoluteFilePath()));
  return paths;
}

// As a drop adds them: folders walked, earlier outputs passed over, the note when the list is full.
// A run in progress keeps its files; these wait in the list for the next one.
void addPaths(photo_scaler::PhotoScalerHome& home, const std::vector<std::string>& paths) {
  const photo_scaler::FolderWalk walk = photo_scaler::expandPaths(paths);
  if (!walk.images.empty()) home.panel()->addPaths(walk.images);
}

}  // namespace

extern "C" int photoScalerModuleStart(QWidget* window, int argc, const char* const* argv) {
  if (window == nullptr) return kModuleFailed;
  const auto& spec = photo_scaler::photoScalerSpec();
  return mornel::MornelBootstrap::guardedMain(spec, [&] {
    const std::vector<std::string> paths = commandLinePaths(argc, argv);
    mornel::InstanceClaim claim =
        mornel::claimInstance(spec.id, mornel::MornelBootstrap::settingsDirectory(spec), paths);
    if (claim.outcome == mornel::InstanceClaim::Outcome::handedOver) return kModuleHandedOver;
    if (claim.outcome == mornel::InstanceClaim::Outcome::noAnswer) {
      std::fprintf(stderr, "photo_scaler: the window already open for these settings did not answer\n");
      return kModuleFailed;
    }
    mornel::MornelStartOptions options;
    options.platformBrightness = platformBrightness();
    auto& home = *static_cast<photo_scaler::PhotoScalerHome*>(
        mornel::startMornelApp(*window, spec, photoScalerHome, std::move(options))->home());
    addPaths(home, paths);
    if (claim.server) {
      claim.server->onPaths([&home, window](const std::vector<std::string>& handed) {
        addPaths(home, handed);
        mornel::bringToFront(*window);
      });
      // Listens as long as the screen it adds to lives.
      claim.server.release()->setParent(&home);
    }
    return kModuleShown;
  });
}
