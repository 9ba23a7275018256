#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "async/future.h"
#include "logic/option_table.h"
#include "logic/resizer_state.h"
#include "state/provider.h"

namespace photo_scaler {

// What one run did: files resized, files failed, and whether a stop ended it before every file was done.
struct RunCounts {
  int resized = 0;
  int failed = 0;
  bool stopped = false;
  friend bool operator==(const RunCounts&, const RunCounts&) = default;
};

// What addFiles did with the paths it was given: duplicates are neither added nor refused.
struct AddedFiles {
  std::size_t added = 0;
  std::size_t refused = 0;  // new paths left out because the list was full (kMaxListedFiles)
  friend bool operator==(const AddedFiles&, const AddedFiles&) = default;
};

// The only writer of the resizer state: restores it from the settings, writes every change back,
// and runs the batch. Every operation belongs to the UI thread (checked in debug builds).
class ResizerController : public mornel::Notifier<ResizerState> {
 public:
  ResizerController();
  // Stops a run in progress (a still picture in hand is finished, an animation given up at its next
  // frame) and waits for it, so no worker outlives us.
  ~ResizerController() override;

  ResizerState build() override;

  // Appends the paths not yet listed; names the file system treats as one file count once. Once the
  // list is full, the remaining new paths are refused; a full list still loads at the next start.
  AddedFiles addFiles(const std::vector<std::string>& paths);
  // Dropped paths in their order, each folder replaced by its walk (folder_walk.h), which runs on a
  // thread of its own; the list takes them when the walk ends. Paths given during a walk wait for
  // it, so drops are added in the order they came. Completes with what addFiles did.
  mornel::Future<AddedFiles> addDropped(std::vector<std::string> paths);
  // Takes the files at these positions of the list out of it, with their outcomes; positions past
  // its end are passed over. Nothing while a run is busy, as clearFiles. Returns how many went.
  std::size_t removeFiles(const std::vector<std::size_t>& positions);
  void clearFiles();

  // Each limits its value, publishes it and completes when the setting is written.
  mornel::Completion setMode(ResizeMode mode);
  mornel::Completion setWidth(std::int64_t value);
  mornel::Completion setHeight(std::int64_t value);
  mornel::Completion setPercent(std::int64_t value);
  mornel::Completion setJpgQuality(std::int64_t value);

  // Each publishes the output option and completes when it is stored; the next run takes it.
  mornel::Completion setFormat(std::optional<OutputFormat> format);  // nothing: as the input
  mornel::Completion setOutputFolder(std::string path);               // empty: next to the originals
  // A stored switch of the option table (option_table.h), by its field.
  mornel::Completion setSwitch(bool ResizeOptions::*field, bool on);
  mornel::Completion setStripMetadata(bool on);
  mornel::Completion setKeepDates(bool on);
  mornel::Completion setSkipLarger(bool on);
  mornel::Completion setNeverEnlarge(bool on);
  mornel::Completion setMaxBytes(std::int64_t bytes);  // 0 or less: no limit
  mornel::Completion setOptionsOpen(bool open);

  // Runs the batch over the listed files; (0, 0) at once when the list is empty or a run is busy.
  // The state's progress counts the files finished, published after each one.
  mornel::Future<RunCounts> apply();
  // Asks the busy run to stop: the files in hand finish and are written, no other file starts. The
  // run then completes as one over the finished files alone: only they have outcomes. Nothing when idle.
  void stop();

  static std::vector<std::string> _decodeFiles(const std::optional<std::string>& text);

 private:
  void _saveFiles(std::string text);
  // Publishes the options and stores the row's option as they hold it.
  mornel::Completion setOption(const ResizeOptionRow& row, ResizeOptions options);
  // Limits the value to its row's range, publishes it and stores it.
  mornel::Completion setNumber(std::int64_t ResizeOptions::*field, std::int64_t value);
  void showProgress(std::size_t finished);
  void startWalk();
  void finishRun(const FileList& files, const mornel::Future<std::vector<ResizeOutcome>>& run,
                 mornel::Promise<RunCounts>& counts);

  struct ListIndex;
  std::unique_ptr<ListIndex> index_;
  std::stop_source stop_;
  mornel::Future<std::vector<ResizeOutcome>> running_;
  struct Drop {
    std::vector<std::string> paths;
    mornel::Promise<AddedFiles> added;
  };
  std::deque<Drop> drops_;  // the front one is being walked
  mornel::Future<std::vector<std::string>> walking_;
  // Continuations posted to the UI thread check this before touching a controller that is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace photo_scaler
