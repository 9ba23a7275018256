/*
 * Defines two providers whose builders only throw, so a scope must override them before they are
 * read.
 */
#include "app/app_providers.h"

#include <string>

namespace mornel {

namespace {

template <class T>
typename Provider<T>::Build mustBeOverridden(const char* name) {
  // Captures the pointer, not the text; the string literals passed below live for the whole run.
  return [name](Ref&) -> T {
    throw UnimplementedError(std::string(name) + " must be overridden by MornelBootstrap.run");
  };
}

}  // namespace

const Provider<AppSpec> appSpecProvider{"appSpecProvider", mustBeOverridden<AppSpec>("appSpecProvider")};
const Provider<std::shared_ptr<SettingsService>> settingsServiceProvider{
    "settingsServiceProvider", mustBeOverridden<std::shared_ptr<SettingsService>>("settingsServiceProvider")};

}  // namespace mornel
