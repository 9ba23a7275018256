#include "logic/resizer_controller.h"

#include <algorithm>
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
      state.options.mode = mode;
      break;
    }
  // Stored numbers are taken as they are: only the setters limit them.
  for (const NumberField& number : kNumberFields)
    state.options.*number.field = settings->getInt(std::string(number.spec.key)).value_or(number.spec.limit.fallback);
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
  ResizeOptions options = state().options;
  options.mode = mode;
  setState(state().copyWith({.options = options}));
  return ref().read(mornel::settingsServiceProvider)->setString(kModeKey, std::string(resizeModeName(mode)));
}

mornel::Completion ResizerController::setNumber(const NumberField& number, std::int64_t value) {
  const auto limited = std::clamp(value, number.spec.limit.lowest, number.spec.limit.highest);
  ResizeOptions options = state().options;
  options.*number.field = limited;
  setState(state().copyWith({.options = options}));
  return ref().read(mornel::settingsServiceProvider)->setInt(std::string(number.spec.key), limited);
}

mornel::Completion ResizerController::setWidth(std::int64_t value) { return setNumber(kWidthField, value); }
mornel::Completion ResizerController::setHeight(std::int64_t value) { return setNumber(kHeightField, value); }
mornel::Completion ResizerController::setPercent(std::int64_t value) { return setNumber(kPercentField, value); }
mornel::Completion ResizerController::setJpgQuality(std::int64_t value) { return setNumber(kQualityField, value); }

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

  const auto runner = ref().read(resizeRunnerProvider);
  running_ = runner(files, state().options, RunControl{.stop = stop_.get_token(), .onFileStart = {}});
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
    for (const auto& path : files) outcomes.push_back(ResizeOutcome{.path = path, .message = message});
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
