#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "logic/models.h"

namespace photo_scaler {

enum class ResizerPhase { idle, busy };

// The listed paths, in the order they were added. Immutable and shared by every state that holds
// it, so a new state costs no copy of a long list.
class FileList {
 public:
  FileList() = default;
  explicit FileList(std::vector<std::string> paths);

  const std::vector<std::string>& paths() const;
  std::size_t size() const { return paths().size(); }
  bool empty() const { return paths().empty(); }
  const std::string& operator[](std::size_t index) const { return paths()[index]; }
  auto begin() const { return paths().begin(); }
  auto end() const { return paths().end(); }

  friend bool operator==(const FileList& a, const FileList& b) {
    return a.paths_ == b.paths_ || a.paths() == b.paths();
  }

 private:
  std::shared_ptr<const std::vector<std::string>> paths_;
};

// Outcomes of one run keyed by path, in the order of that run's list; of outcomes for equal paths
// the later one's value stands at the earlier one's place. Immutable and shared like FileList.
class OutcomeMap {
 public:
  OutcomeMap() = default;
  explicit OutcomeMap(std::vector<ResizeOutcome> outcomes);

  // The outcome of the path exactly as listed, or null when the last run had none for it.
  const ResizeOutcome* find(const std::string& path) const;
  const std::vector<ResizeOutcome>& inOrder() const;
  std::size_t size() const { return inOrder().size(); }
  bool empty() const { return inOrder().empty(); }

  friend bool operator==(const OutcomeMap& a, const OutcomeMap& b) {
    return a.data_ == b.data_ || a.inOrder() == b.inOrder();
  }

 private:
  struct Data {
    std::vector<ResizeOutcome> outcomes;
    std::unordered_map<std::string, std::size_t> indexByPath;
  };
  std::shared_ptr<const Data> data_;
};

// How far the run in progress is: files finished of the files it took.
struct RunProgress {
  std::size_t finished = 0;
  std::size_t total = 0;
  friend bool operator==(const RunProgress&, const RunProgress&) = default;
};

// The resizer screen's state; replaced whole, never modified.
struct ResizerState {
  FileList files;
  ResizeOptions options;
  OutcomeMap outcomes;
  ResizerPhase phase = ResizerPhase::idle;
  // Of the run in progress, or of the last one once the phase is idle again.
  RunProgress progress;
  // A stop was asked for and the run in progress is finishing the files in hand.
  bool stopping = false;
  // Whether the panel's output options are shown; a newcomer sees them closed.
  bool optionsOpen = false;

  // Each given field replaces the old one; the rest are kept.
  struct Changes {
    std::optional<FileList> files = std::nullopt;
    std::optional<ResizeOptions> options = std::nullopt;
    std::optional<OutcomeMap> outcomes = std::nullopt;
    std::optional<ResizerPhase> phase = std::nullopt;
    std::optional<RunProgress> progress = std::nullopt;
    std::optional<bool> optionsOpen = std::nullopt;
    std::optional<bool> stopping = std::nullopt;
  };
  ResizerState copyWith(Changes changes) const;

  friend bool operator==(const ResizerState&, const ResizerState&) = default;
};

}  // namespace photo_scaler
