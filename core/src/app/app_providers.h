#pragma once

#include <memory>

#include "app/app_spec.h"
#include "services/settings.h"
#include "state/provider.h"

namespace mornel {

// Supplied only by MornelBootstrap::run in the root scope; reading either elsewhere fails with
// UnimplementedError "<name> must be overridden by MornelBootstrap.run".
extern const Provider<AppSpec> appSpecProvider;
extern const Provider<std::shared_ptr<SettingsService>> settingsServiceProvider;

}  // namespace mornel
