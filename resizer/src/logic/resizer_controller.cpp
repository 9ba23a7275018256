#include "logic/resizer_controller.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "app/app_providers.h"
#include "app/ui_executor_provider.h"
#include "di/resizer_provider.h"
#include "logic/option_limits.h"
#include "platform/path_identity.h"

namespace photo_scaler {

namespace {

constexpr const char* kFilesKey = "resize.files";
constexpr const char* kModeKey = "resize.mode";

struct StoredOption {
  const char* key;
  OptionLimit limit;
};
constexpr StoredOption kWidth{"resize.width", kWidthLimit};
constexpr StoredOption kHeight{"resize.height", kHeightLimit};
constexpr StoredOption kPercent{"resize.percent", kPercentLimit};
constexpr StoredOption kQuality{"resize.quality", kQualityLimit};

// The worker takes ints; a stored value beyond them is no usable size either way.
int narrow(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

}  // namespace

ResizerController::~ResizerController() {
  *alive_ = false;
  stop_.request_stop();
  if (running_.valid()) running_.wait();
}

ResizerState ResizerController::build() {
  const auto settings = ref().watch(mornel::settingsServiceProvider);
  ResizerState state;
  state.files = _decodeFiles(settings->getString(kFilesKey));
  const auto storedMode = settings->getString(kModeKey);
  for (ResizeMode mode : kResizeModes)
    if (storedMode && *storedMode == resizeModeName(mode)) {
      state.mode = mode;
      break;
    }
  // Stored numbers are taken as they are: only the setters limit them.
  state.width = settings->getInt(kWidth.key).value_or(kWidth.limit.fallback);
  state.height = settings->getInt(kHeight.key).value_or(kHeight.limit.fallback);
  state.percent = settings->getInt(kPercent.key).value_or(kPercent.limit.fallback);
  state.jpgQuality = settings->getInt(kQuality.key).value_or(kQuality.limit.fallback);
  return state;
}

std::vector<std::string> ResizerController::_decodeFiles(const std::optional<std::string>& text) {
  if (!text || text->empty()) return {};
  const auto parsed = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  std::vector<std::string> files;
  if (!parsed.is_array()) return files;
  for (const auto& element : parsed)
    if (element.is_string()) files.push_back(element.get<std::string>());
  return files;
}

void ResizerController::_saveFiles() {
  // JSON text holds only UTF-8, and a path changed on the way would name another file at the next
  // start: a path that is not UTF-8 stays listed for this run but is left out of the stored list.
  std::string text = "[";
  for (const auto& path : state().files) {
    try {
      std::string stored = nlohmann::json(path).dump();
      if (text.size() > 1) text += ',';
      text += stored;
    } catch (const nlohmann::json::type_error&) {
    }
  }
  text += ']';
  ref().read(mornel::settingsServiceProvider)->setString(kFilesKey, text);
}

void ResizerController::addFiles(const std::vector<std::string>& paths) {
  std::vector<std::string> files = state().files;
  std::unordered_set<std::string> listed;
  for (const auto& file : files) listed.insert(mornel::pathIdentity(file));
  for (const auto& path : paths)
    if (listed.insert(mornel::pathIdentity(path)).second) files.push_back(path);
  setState(state().copyWith({.files = std::move(files)}));
  _saveFiles();
}

void ResizerController::clearFiles() {
  setState(state().copyWith({.files = std::vector<std::string>{}, .outcomes = OutcomeMap{}}));
  _saveFiles();
}

mornel::Completion ResizerController::setMode(ResizeMode mode) {
  setState(state().copyWith({.mode = mode}));
  return ref().read(mornel::settingsServiceProvider)->setString(kModeKey, std::string(resizeModeName(mode)));
}

mornel::Completion ResizerController::setWidth(std::int64_t value) {
  const auto limited = std::clamp<std::int64_t>(value, kWidth.limit.lowest, kWidth.limit.highest);
  setState(state().copyWith({.width = limited}));
  return ref().read(mornel::settingsServiceProvider)->setInt(kWidth.key, limited);
}

mornel::Completion ResizerController::setHeight(std::int64_t value) {
  const auto limited = std::clamp<std::int64_t>(value, kHeight.limit.lowest, kHeight.limit.highest);
  setState(state().copyWith({.height = limited}));
  return ref().read(mornel::settingsServiceProvider)->setInt(kHeight.key, limited);
}

mornel::Completion ResizerController::setPercent(std::int64_t value) {
  const auto limited = std::clamp<std::int64_t>(value, kPercent.limit.lowest, kPercent.limit.highest);
  setState(state().copyWith({.percent = limited}));
  return ref().read(mornel::settingsServiceProvider)->setInt(kPercent.key, limited);
}

mornel::Completion ResizerController::setJpgQuality(std::int64_t value) {
  const auto limited = std::clamp<std::int64_t>(value, kQuality.limit.lowest, kQuality.limit.highest);
  setState(state().copyWith({.jpgQuality = limited}));
  return ref().read(mornel::settingsServiceProvider)->setInt(kQuality.key, limited);
}

mornel::Future<RunCounts> ResizerController::apply() {
  mornel::Promise<RunCounts> counts;
  auto result = counts.future();
  const ResizerState& current = state();
  if (current.files.empty() || current.phase == ResizerPhase::busy) {
    counts.setValue({0, 0});
    return result;
  }
  // The test above and this switch run without a wait between them, so presses cannot start two runs.
  std::vector<std::string> files = current.files;
  setState(current.copyWith({.phase = ResizerPhase::busy}));

  const ResizerState& options = state();
  const auto runner = ref().read(resizeRunnerProvider);
  running_ = runner(files, options.mode, narrow(options.width), narrow(options.height), narrow(options.percent),
                    narrow(options.jpgQuality), RunControl{.stop = stop_.get_token(), .onFileStart = {}});
  running_.onComplete(
      *ref().read(mornel::uiExecutorProvider),
      [this, alive = alive_, files = std::move(files), counts = std::make_shared<mornel::Promise<RunCounts>>(
                                                           std::move(counts))](const auto& run) {
        if (*alive) finishRun(files, run, *counts);
      });
  return result;
}

void ResizerController::finishRun(const std::vector<std::string>& files,
                                  const mornel::Future<std::vector<ResizeOutcome>>& run,
                                  mornel::Promise<RunCounts>& counts) {
  std::vector<ResizeOutcome> outcomes;
  if (const auto error = run.error()) {
    // The run as a whole failed: every file of it gets that failure, and the screen is usable again.
    std::string message = "the batch could not run";
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& exception) {
      message = exception.what();
    } catch (...) {
    }
    for (const auto& path : files) outcomes.push_back(ResizeOutcome{.path = path, .error = message});
  } else {
    outcomes = run.get();
  }
  OutcomeMap byPath;
  RunCounts tally{0, 0};
  for (auto& outcome : outcomes) {
    if (outcome.resized()) ++tally.first;
    if (outcome.failed()) ++tally.second;
    byPath.put(std::move(outcome));
  }
  // Taken from the state as it is now, so option changes made during the run stay.
  setState(state().copyWith({.outcomes = std::move(byPath), .phase = ResizerPhase::idle}));
  running_ = {};
  counts.setValue(tally);
}

}  // namespace photo_scaler
