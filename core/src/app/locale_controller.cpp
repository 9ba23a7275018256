#include "app/locale_controller.h"

#include "app/app_providers.h"
#include "platform/installer_language.h"
#include "platform/system_locale.h"

namespace mornel {

namespace {
constexpr const char* kLocaleKey = "locale";
}

LocaleSources systemLocaleSources() {
  return LocaleSources{
      .environment = [] { return localeOverride(); },
      .installer = [](const std::string& appId) { return readInstallerLanguage(appId); },
      .system = [] { return systemLocaleTag(); },
  };
}

MornelLocale MornelLocaleController::build() {
  const auto settings = ref().watch(settingsServiceProvider);
  const auto sources = ref().read(localeSourcesProvider);
  const auto stored = settings->getString(kLocaleKey);
  // Any stored text, even one naming no language, means the installer's choice was already made.
  const auto installer = stored ? std::nullopt : sources.installer(ref().read(appSpecProvider).id);
  const MornelLocale result = resolveLocale(sources.environment(), installer, stored, sources.system());
  // The first start fixes the language, whichever source decided it; nobody waits for this write.
  if (!stored) settings->setString(kLocaleKey, std::string(localeCode(result)));
  return result;
}

Completion MornelLocaleController::set(MornelLocale locale) {
  setState(locale);
  return ref().read(settingsServiceProvider)->setString(kLocaleKey, std::string(localeCode(locale)));
}

}  // namespace mornel
