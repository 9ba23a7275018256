// The resizer's state with a long file list, as the program has it: a real settings file and
// the controller's operations on the thread that made the container.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/app_providers.h"
#include "app/ui_executor_provider.h"
#include "di/resizer_provider.h"
#include "services/settings.h"

namespace {

namespace fs = std::filesystem;
using photo_scaler::ResizerController;
using photo_scaler::resizerProvider;

constexpr int kListed = 10000;

std::string photoPath(int number) {
  return "/home/someone/Pictures/2024/Summer holiday by the sea/IMG_" + std::to_string(100000 + number) +
         ".JPG";
}

// A settings folder of its own and a container holding a controller with `listed` files.
class Program {
 public:
  explicit Program(int listed = kListed)
      : folder_(fs::temp_directory_path() /
                ("resizer_state_bench_" + std::to_string(std::random_device{}()))) {
    fs::remove_all(folder_);
    settings_ = std::make_shared<mornel::JsonSettingsService>(folder_.string());
    root_ = std::make_unique<mornel::ProviderContainer>(
        std::vector<mornel::Override>{mornel::settingsServiceProvider.overrideWithValue(settings_),
                                      mornel::uiExecutorProvider.overrideWithValue(&loop_)});
    std::vector<std::string> paths;
    for (int i = 0; i < listed; ++i) paths.push_back(photoPath(i));
    controller().addFiles(paths);
  }
  ~Program() {
    root_.reset();
    settings_.reset();
    fs::remove_all(folder_);
  }
  ResizerController& controller() { return root_->notifier(resizerProvider); }

 private:
  fs::path folder_;
  mornel::EventLoop loop_;
  std::shared_ptr<mornel::JsonSettingsService> settings_;
  std::unique_ptr<mornel::ProviderContainer> root_;
};

// The stored list is not encoded again: an option costs the same with a long list as with a short.
void setWidth(benchmark::State& state) {
  Program program(static_cast<int>(state.range(0)));
  std::int64_t width = 1000;
  for (auto _ : state) benchmark::DoNotOptimize(program.controller().setWidth(++width % 2000 + 1));
  state.SetLabel(std::to_string(state.range(0)) + " listed");
}

// Each iteration adds a path not yet listed: duplicates checked and the stored list written anew.
void addOneMoreFile(benchmark::State& state) {
  Program program;
  int next = kListed;
  for (auto _ : state) benchmark::DoNotOptimize(program.controller().addFiles({photoPath(next++)}));
  state.SetLabel("from " + std::to_string(kListed) + " listed");
}

BENCHMARK(setWidth)->Unit(benchmark::kMicrosecond)->Arg(100)->Arg(kListed)->Arg(100000);
BENCHMARK(addOneMoreFile)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
