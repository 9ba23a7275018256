#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "async/future.h"
#include "logic/resizer_state.h"
#include "state/provider.h"

namespace photo_scaler {

// Files resized and files failed in one run.
using RunCounts = std::pair<int, int>;

// The only writer of the resizer state: restores it from the settings, writes every change back,
// and runs the batch.
class ResizerController : public mornel::Notifier<ResizerState> {
 public:
  // Stops a run in progress after its current file and waits for it, so no worker outlives us.
  ~ResizerController() override;

  ResizerState build() override;

  // Appends the paths not yet listed; names the file system treats as one file count once.
  void addFiles(const std::vector<std::string>& paths);
  void clearFiles();

  // Each limits its value, publishes it and completes when the setting is written.
  mornel::Completion setMode(ResizeMode mode);
  mornel::Completion setWidth(std::int64_t value);
  mornel::Completion setHeight(std::int64_t value);
  mornel::Completion setPercent(std::int64_t value);
  mornel::Completion setJpgQuality(std::int64_t value);

  // Runs the batch over the listed files; (0, 0) at once when the list is empty or a run is busy.
  mornel::Future<RunCounts> apply();

  static std::vector<std::string> _decodeFiles(const std::optional<std::string>& text);

 private:
  void _saveFiles();
  // Limits the value to its range, publishes it and stores it under its key.
  mornel::Completion setNumber(const NumberField& number, std::int64_t value);
  void finishRun(const std::vector<std::string>& files, const mornel::Future<std::vector<ResizeOutcome>>& run,
                 mornel::Promise<RunCounts>& counts);

  std::stop_source stop_;
  mornel::Future<std::vector<ResizeOutcome>> running_;
  // Continuations posted to the UI thread check this before touching a controller that is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace photo_scaler
