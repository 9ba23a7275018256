#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_spec.h"
#include "platform/system_locale.h"
#include "state/provider.h"

namespace mornel {

// What start-up reads from the system; tests supply their own.
struct StartupEnvironment {
  EnvironmentLookup variable = processEnvironmentValue;
  // The system's folder for temporary files, UTF-8.
  std::function<std::string()> temporaryFolder;
};

// The process's environment and temporary folder.
StartupEnvironment systemStartupEnvironment();

// What a desktop program brings to start-up: its window and its view tree.
class AppShell {
 public:
  virtual ~AppShell() = default;
  // Gives the window its size, minimum size and title before anything else. Optional: a failure
  // here is ignored and start-up goes on with the window as it is.
  virtual void prepareWindow(const AppSpec& spec) = 0;
  // Mounts the root view over the root scope, which lives as long as the run.
  virtual void mount(ProviderContainer& root) = 0;
};

// The maker's shared start-up sequence.
class MornelBootstrap {
 public:
  // Prepares the window, opens the settings store in settingsDirectory() and mounts the root scope
  // with appSpecProvider, then settingsServiceProvider, then `overrides` in their order. The
  // returned root owns the store; keep it for the whole run, its end flushes pending settings.
  // Throws std::runtime_error naming the folder when the settings folder cannot be created.
  static std::unique_ptr<ProviderContainer> run(
      const AppSpec& spec, AppShell& shell, std::vector<Override> overrides = {},
      const StartupEnvironment& environment = systemStartupEnvironment());

  // The folder of settings.json, not created here: MORNEL_DATA_DIR/<id> when that is set and not
  // empty, else <base>/<vendor>/<id> where the base is APPDATA; where that is absent (all but
  // Windows), XDG_CONFIG_HOME, then HOME/.config; the temporary folder last.
  static std::string settingsDirectory(const AppSpec& spec,
                                       const StartupEnvironment& environment = systemStartupEnvironment());

  // Runs the program's entry; an exception that leaves it becomes one line on the error stream
  // and exit code 1, so a failed start (no settings folder) never ends in a crash.
  static int guardedMain(const AppSpec& spec, const std::function<int()>& entry);
};

}  // namespace mornel
