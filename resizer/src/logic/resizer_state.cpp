#include "logic/resizer_state.h"

namespace photo_scaler {

void OutcomeMap::put(ResizeOutcome outcome) {
  const auto [found, inserted] = indexByPath_.try_emplace(outcome.path, outcomes_.size());
  if (inserted)
    outcomes_.push_back(std::move(outcome));
  else
    outcomes_[found->second] = std::move(outcome);
}

const ResizeOutcome* OutcomeMap::find(const std::string& path) const {
  const auto found = indexByPath_.find(path);
  return found == indexByPath_.end() ? nullptr : &outcomes_[found->second];
}

ResizerState ResizerState::copyWith(Changes changes) const {
  ResizerState next = *this;
  if (changes.files) next.files = std::move(*changes.files);
  if (changes.options) next.options = *changes.options;
  if (changes.outcomes) next.outcomes = std::move(*changes.outcomes);
  if (changes.phase) next.phase = *changes.phase;
  return next;
}

}  // namespace photo_scaler
