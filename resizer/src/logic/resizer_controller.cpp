#include "logic/resizer_controller.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <thread>
#include <unordered_set>

#include "app/app_providers.h"
#include "app/ui_executor_provider.h"
#include "di/resizer_provider.h"
#include "logic/folder_walk.h"
#include "logic/option_table.h"
#include "logic/stored_options.h"
#include "platform/path_identity.h"
#include "services/settings.h"

namespace photo_scaler {

namespace {

// The resize options are stored by their rows (option_table.h); these belong to the screen.
constexpr const char* kFilesKey = "resize.files";
constexpr const char* kOptionsOpenKey = "resize.optionsOpen";  // 1 open; anything else closed

// What the stored list may take of the settings file; the rest of it is a few hundred bytes.
constexpr std::size_t kLargestStoredList = mornel::kLargestSettingsFile - 1024 * 1024;

// "resize.files" built path by path, keeping count of what it takes in settings.json, where the
// array's text stands inside a JSON string.
class StoredList {
 public:
  // The path as an element of the array. JSON text holds only UTF-8, and a path changed on the way
  // would name another file at the next start: a path that is not UTF-8 has no element, so it
  // stays listed for this run only.
  static std::optional<std::string> elementOf(const std::string& path) {
    try {
      return nlohmann::json(path).dump();
    } catch (const nlohmann::json::type_error&) {
      return std::nullopt;
    }
  }

  // The bytes the value takes in the settings file with this element appended.
  std::size_t fileBytesWith(const std::string& element) const {
    // The string's escaping doubles every quote and backslash; the array's text has no other
    // character that it escapes.
    const auto escaped =
        std::count_if(element.begin(), element.end(), [](char c) { return c == '"' || c == '\\'; });
    return fileBytes_ + (text_.size() > 1 ? 1 : 0) + element.size() + static_cast<std::size_t>(escaped);
  }

  void append(const std::string& element) {
    fileBytes_ = fileBytesWith(element);
    if (text_.size() > 1) text_ += ',';
    text_ += element;
  }

  std::string text() const { return text_ + ']'; }

 private:
  std::string text_ = "[";
  std::size_t fileBytes_ = 4;  // the string's quotes and the array's brackets
};

}  // namespace

// Kept beside the listed paths and changed with them, so adding to a long list costs only the new
// paths: their identities for finding duplicates, and their stored form.
struct ResizerController::ListIndex {
  explicit ListIndex(const FileList& files) {
    identities.reserve(files.size());
    for (const auto& file : files) {
      identities.insert(mornel::pathIdentity(file));
      if (const auto element = StoredList::elementOf(file)) stored.append(*element);
    }
  }
  std::unordered_set<std::string> identities;
  StoredList stored;
};

ResizerController::ResizerController() = default;

ResizerController::~ResizerController() {
  *alive_ = false;
  stop_.request_stop();
  if (running_.valid()) running_.wait();
  if (walking_.valid()) walking_.wait();
}

ResizerState ResizerController::build() {
  const auto settings = ref().watch(mornel::settingsServiceProvider);
  ResizerState state;
  state.files = FileList(_decodeFiles(settings->getString(kFilesKey)));
  state.options = storedOptions(*settings);
  state.optionsOpen = settings->getInt(kOptionsOpenKey) == 1;
  index_ = std::make_unique<ListIndex>(state.files);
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

void ResizerController::_saveFiles(std::string text) {
  ref().read(mornel::settingsServiceProvider)->setString(kFilesKey, std::move(text));
}

AddedFiles ResizerController::addFiles(const std::vector<std::string>& paths) {
  requireOwnerThread("addFiles");
  std::vector<std::string> files = state().files.paths();
  AddedFiles result;
  std::vector<std::string> refused;
  for (const auto& path : paths) {
    std::string identity = mornel::pathIdentity(path);
    if (!index_->identities.insert(identity).second) continue;
    const auto element = StoredList::elementOf(path);
    const bool fits = refused.empty() && files.size() < kMaxListedFiles &&
                      (!element || index_->stored.fileBytesWith(*element) <= kLargestStoredList);
    if (!fits) {
      refused.push_back(std::move(identity));
      continue;
    }
    if (element) index_->stored.append(*element);
    files.push_back(path);
    ++result.added;
  }
  // Not listed after all: a later call may bring them up again.
  for (const auto& identity : refused) index_->identities.erase(identity);
  result.refused = refused.size();
  setState(state().copyWith({.files = FileList(std::move(files))}));
  _saveFiles(index_->stored.text());
  return result;
}

mornel::Future<AddedFiles> ResizerController::addDropped(std::vector<std::string> paths) {
  requireOwnerThread("addDropped");
  drops_.push_back(Drop{std::move(paths), {}});
  auto added = drops_.back().added.future();
  if (drops_.size() == 1) startWalk();
  return added;
}

void ResizerController::startWalk() {
  mornel::Promise<std::vector<std::string>> walked;
  walking_ = walked.future();
  // The walk touches nothing of ours: it gets its own copy of the paths.
  std::thread([paths = drops_.front().paths, walked = std::move(walked)]() mutable {
    try {
      walked.setValue(expandPaths(paths).images);
    } catch (...) {
      walked.setError(std::current_exception());
    }
  }).detach();
  walking_.onComplete(*ref().read(mornel::uiExecutorProvider), [this, alive = alive_](const auto& walk) {
    if (!*alive) return;
    Drop drop = std::move(drops_.front());
    drops_.pop_front();
    if (const auto error = walk.error()) {
      drop.added.setError(error);
    } else {
      drop.added.setValue(addFiles(walk.get()));
    }
    if (drops_.empty()) {
      walking_ = {};
    } else {
      startWalk();
    }
  });
}

std::size_t ResizerController::removeFiles(const std::vector<std::size_t>& positions) {
  requireOwnerThread("removeFiles");
  const FileList& listed = state().files;
  if (state().phase == ResizerPhase::busy) return 0;
  std::vector<bool> removed(listed.size(), false);
  for (const std::size_t position : positions)
    if (position < listed.size()) removed[position] = true;
  std::vector<std::string> kept;
  std::unordered_set<std::string> gone;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (removed[i]) {
      gone.insert(listed[i]);
    } else {
      kept.push_back(listed[i]);
    }
  }
  if (gone.empty()) return 0;
  std::vector<ResizeOutcome> outcomes;
  for (const auto& outcome : state().outcomes.inOrder())
    if (!gone.contains(outcome.path)) outcomes.push_back(outcome);
  const std::size_t count = listed.size() - kept.size();
  FileList files(std::move(kept));
  index_ = std::make_unique<ListIndex>(files);
  setState(state().copyWith({.files = std::move(files), .outcomes = OutcomeMap(std::move(outcomes))}));
  _saveFiles(index_->stored.text());
  return count;
}

void ResizerController::clearFiles() {
  requireOwnerThread("clearFiles");
  setState(state().copyWith({.files = FileList{}, .outcomes = OutcomeMap{}}));
  index_ = std::make_unique<ListIndex>(FileList{});
  _saveFiles(index_->stored.text());
}

mornel::Completion ResizerController::setOption(const ResizeOptionRow& row, ResizeOptions options) {
  setState(state().copyWith({.options = std::move(options)}));
  return storeOption(row, state().options, *ref().read(mornel::settingsServiceProvider));
}

mornel::Completion ResizerController::setMode(ResizeMode mode) {
  requireOwnerThread("setMode");
  ResizeOptions options = state().options;
  options.mode = mode;
  return setOption(optionRowOf<ModeValue>(), std::move(options));
}

mornel::Completion ResizerController::setNumber(std::int64_t ResizeOptions::*field, std::int64_t value) {
  requireOwnerThread("a number setter");
  const ResizeOptionRow& row = optionRow(field);
  const OptionLimit limit = std::get<NumberValue>(row.value).limit;
  ResizeOptions options = state().options;
  options.*field = std::clamp(value, limit.lowest, limit.highest);
  return setOption(row, std::move(options));
}

mornel::Completion ResizerController::setWidth(std::int64_t value) { return setNumber(&ResizeOptions::width, value); }
mornel::Completion ResizerController::setHeight(std::int64_t value) {
  return setNumber(&ResizeOptions::height, value);
}
mornel::Completion ResizerController::setPercent(std::int64_t value) {
  return setNumber(&ResizeOptions::percent, value);
}
mornel::Completion ResizerController::setJpgQuality(std::int64_t value) {
  return setNumber(&ResizeOptions::jpgQuality, value);
}

mornel::Completion ResizerController::setFormat(std::optional<OutputFormat> format) {
  requireOwnerThread("setFormat");
  ResizeOptions options = state().options;
  options.format = format;
  return setOption(optionRowOf<FormatValue>(), std::move(options));
}

mornel::Completion ResizerController::setOutputFolder(std::string path) {
  requireOwnerThread("setOutputFolder");
  ResizeOptions options = state().options;
  options.outputFolder.path = std::move(path);
  return setOption(optionRowOf<FolderValue>(), std::move(options));
}

mornel::Completion ResizerController::setSwitch(bool ResizeOptions::*field, bool on) {
  requireOwnerThread("setSwitch");
  ResizeOptions options = state().options;
  options.*field = on;
  return setOption(optionRow(field), std::move(options));
}

mornel::Completion ResizerController::setStripMetadata(bool on) { return setSwitch(&ResizeOptions::stripMetadata, on); }
mornel::Completion ResizerController::setKeepDates(bool on) { return setSwitch(&ResizeOptions::keepDates, on); }
mornel::Completion ResizerController::setSkipLarger(bool on) { return setSwitch(&ResizeOptions::skipLarger, on); }
mornel::Completion ResizerController::setNeverEnlarge(bool on) { return setSwitch(&ResizeOptions::neverEnlarge, on); }

mornel::Completion ResizerController::setMaxBytes(std::int64_t bytes) {
  requireOwnerThread("setMaxBytes");
  ResizeOptions options = state().options;
  options.maxBytes = std::max<std::int64_t>(bytes, 0);
  return setOption(optionRowOf<ByteLimitValue>(), std::move(options));
}

mornel::Completion ResizerController::setOptionsOpen(bool open) {
  requireOwnerThread("setOptionsOpen");
  setState(state().copyWith({.optionsOpen = open}));
  return ref().read(mornel::settingsServiceProvider)->setInt(kOptionsOpenKey, open ? 1 : 0);
}

mornel::Future<RunCounts> ResizerController::apply() {
  requireOwnerThread("apply");
  mornel::Promise<RunCounts> counts;
  auto result = counts.future();
  const FileList files = state().files;
  if (files.empty() || state().phase == ResizerPhase::busy) {
    counts.setValue({});
    return result;
  }
  // Each run its own stop, so a stopped run leaves nothing behind for the next one.
  stop_ = std::stop_source();
  // The test above and this switch run without a wait between them, so presses cannot start two runs.
  setState(state().copyWith({.phase = ResizerPhase::busy, .progress = RunProgress{0, files.size()}}));

  mornel::Executor& ui = *ref().read(mornel::uiExecutorProvider);
  // Called on the worker: the count reaches the state only through the UI thread.
  auto onFileDone = [&ui, this, alive = alive_](std::size_t finished, std::size_t) {
    ui.post([this, alive, finished] {
      if (*alive) showProgress(finished);
    });
  };
  const auto runner = ref().read(resizeRunnerProvider);
  running_ =
      runner(files.paths(), state().options,
             RunControl{.stop = stop_.get_token(), .onFileStart = {}, .onFileDone = std::move(onFileDone)});
  running_.onComplete(
      ui, [this, alive = alive_, files,
           counts = std::make_shared<mornel::Promise<RunCounts>>(std::move(counts))](const auto& run) {
        if (*alive) finishRun(files, run, *counts);
      });
  return result;
}

void ResizerController::stop() {
  requireOwnerThread("stop");
  if (state().phase != ResizerPhase::busy || state().stopping) return;
  stop_.request_stop();
  setState(state().copyWith({.stopping = true}));
}

void ResizerController::showProgress(std::size_t finished) {
  if (state().phase != ResizerPhase::busy) return;
  setState(state().copyWith({.progress = RunProgress{finished, state().progress.total}}));
}

void ResizerController::finishRun(const FileList& files,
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
  RunCounts tally;
  for (const auto& outcome : outcomes) {
    if (outcome.resized()) ++tally.resized;
    if (outcome.failed()) ++tally.failed;
  }
  OutcomeMap finished(std::move(outcomes));
  // The files a stop kept from starting have no outcome: they look as they did before the run.
  tally.stopped = state().stopping && std::any_of(files.begin(), files.end(), [&finished](const std::string& path) {
                    return finished.find(path) == nullptr;
                  });
  // Taken from the state as it is now, so option changes made during the run stay.
  setState(state().copyWith(
      {.outcomes = std::move(finished), .phase = ResizerPhase::idle, .stopping = false}));
  running_ = {};
  counts.setValue(tally);
}

}  // namespace photo_scaler
