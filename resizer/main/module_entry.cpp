#include "module_entry.h"

#include <QWidget>

#include "app/bootstrap.h"
#include "di/app_spec.h"
#include "mornel_app.h"
#include "photo_scaler_home.h"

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

}  // namespace

extern "C" int photoScalerModuleStart(QWidget* window, int, const char* const*) {
  if (window == nullptr) return 1;
  const auto& spec = photo_scaler::photoScalerSpec();
  return mornel::MornelBootstrap::guardedMain(spec, [&] {
    mornel::MornelStartOptions options;
    options.platformBrightness = platformBrightness();
    mornel::startMornelApp(*window, spec, photoScalerHome, std::move(options));
    return 0;
  });
}
