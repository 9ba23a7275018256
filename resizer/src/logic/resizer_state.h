#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "logic/models.h"

namespace photo_scaler {

enum class ResizerPhase { idle, busy };

// Outcomes of one run keyed by path, in the order of that run's list; a later outcome for a path
// already present replaces its value in place.
class OutcomeMap {
 public:
  void put(ResizeOutcome outcome);
  const ResizeOutcome* find(const std::string& path) const;
  const std::vector<ResizeOutcome>& inOrder() const { return outcomes_; }
  std::size_t size() const { return outcomes_.size(); }
  bool empty() const { return outcomes_.empty(); }
  friend bool operator==(const OutcomeMap& a, const OutcomeMap& b) { return a.outcomes_ == b.outcomes_; }

 private:
  std::vector<ResizeOutcome> outcomes_;
  std::unordered_map<std::string, std::size_t> indexByPath_;
};

// The resizer screen's state; replaced whole, never modified.
struct ResizerState {
  std::vector<std::string> files;
  ResizeOptions options;
  OutcomeMap outcomes;
  ResizerPhase phase = ResizerPhase::idle;

  // Each given field replaces the old one; the rest are kept.
  struct Changes {
    std::optional<std::vector<std::string>> files = std::nullopt;
    std::optional<ResizeOptions> options = std::nullopt;
    std::optional<OutcomeMap> outcomes = std::nullopt;
    std::optional<ResizerPhase> phase = std::nullopt;
  };
  ResizerState copyWith(Changes changes) const;

  friend bool operator==(const ResizerState&, const ResizerState&) = default;
};

}  // namespace photo_scaler
