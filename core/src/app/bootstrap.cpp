/*
 * Starts a desktop program: works out the settings folder from the environment, opens the store
 * there and builds the root container around it before the shell mounts its view. run lets errors
 * from the store and the mount escape; guardedMain turns them into an exit code only if the caller
 * wraps run in its entry.
 */
#include "app/bootstrap.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <utility>

#include "app/app_providers.h"
#include "services/paths.h"
#include "services/settings.h"

namespace mornel {

namespace {

// Empty counts as unset: joining onto an empty base would land in the root folder.
std::optional<std::string> nonEmpty(const StartupEnvironment& environment, std::string_view name) {
  auto value = environment.variable(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

std::string baseFolder(const StartupEnvironment& environment) {
  // Asked on every platform, so where APPDATA is set it also wins over XDG_CONFIG_HOME and HOME.
  if (auto appData = nonEmpty(environment, "APPDATA")) return *appData;
#ifndef _WIN32
  // The XDG rules ignore a relative XDG_CONFIG_HOME.
  if (auto config = nonEmpty(environment, "XDG_CONFIG_HOME"); config && config->starts_with('/'))
    return *config;
  if (auto home = nonEmpty(environment, "HOME")) return joinPath(*home, ".config");
#endif
  return environment.temporaryFolder();
}

}  // namespace

StartupEnvironment systemStartupEnvironment() {
  return {processEnvironmentValue, [] {
            std::error_code error;
            // The error_code overload reports failure without throwing; the current folder "."
            // then stands in.
            const auto folder = std::filesystem::temp_directory_path(error);
            return error ? std::string(".") : utf8FromPath(folder);
          }};
}

std::string MornelBootstrap::settingsDirectory(const AppSpec& spec, const StartupEnvironment& environment) {
  if (auto dataDir = nonEmpty(environment, "MORNEL_DATA_DIR")) return joinPath(*dataDir, spec.id);
  return joinPath(joinPath(baseFolder(environment), spec.vendor), spec.id);
}

std::unique_ptr<ProviderContainer> MornelBootstrap::run(const AppSpec& spec, AppShell& shell,
                                                        std::vector<Override> overrides,
                                                        const StartupEnvironment& environment) {
  try {
    shell.prepareWindow(spec);
  } catch (...) {
    // The window keeps the host's placement; nothing else depends on it.
  }
  // Outside the try above, so a failure here leaves run before anything is mounted.
  auto settings = std::make_shared<JsonSettingsService>(settingsDirectory(spec, environment));

  std::vector<Override> rootOverrides{appSpecProvider.overrideWithValue(spec),
                                      settingsServiceProvider.overrideWithValue(std::move(settings))};
  for (auto& extra : overrides) rootOverrides.push_back(std::move(extra));
  auto root = std::make_unique<ProviderContainer>(std::move(rootOverrides));
  // The container lives on the heap, so the reference given to the shell stays valid when the
  // pointer moves to the caller. If mount throws, the container is destroyed on the way out.
  shell.mount(*root);
  return root;
}

int MornelBootstrap::guardedMain(const AppSpec& spec, const std::function<int()>& entry) {
  try {
    return entry();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", spec.displayName.c_str(), error.what());
  } catch (...) {
    std::fprintf(stderr, "%s: unknown error\n", spec.displayName.c_str());
  }
  // Reached only after a caught exception; otherwise entry's own exit code is returned unchanged.
  return 1;
}

}  // namespace mornel
