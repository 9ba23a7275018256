/*
 * Holds paths and outcomes in immutable shared data, so the state copied for each change shares
 * the lists instead of duplicating them.
 */
#include "logic/resizer_state.h"

namespace photo_scaler {

FileList::FileList(std::vector<std::string> paths)
    : paths_(std::make_shared<const std::vector<std::string>>(std::move(paths))) {}

const std::vector<std::string>& FileList::paths() const {
  static const std::vector<std::string> kNone;
  // With no vector held, the static empty one keeps the returned reference valid after the call.
  return paths_ ? *paths_ : kNone;
}

OutcomeMap::OutcomeMap(std::vector<ResizeOutcome> outcomes) {
  Data data;
  data.outcomes.reserve(outcomes.size());
  for (auto& outcome : outcomes) {
    // Copies the path as key before the outcome is moved from. A repeated path keeps its first
    // place but takes the later outcome: A, B, A leaves two entries, the new A at 0.
    const auto [found, inserted] = data.indexByPath.try_emplace(outcome.path, data.outcomes.size());
    if (inserted)
      data.outcomes.push_back(std::move(outcome));
    else
      data.outcomes[found->second] = std::move(outcome);
  }
  data_ = std::make_shared<const Data>(std::move(data));
}

// The pointer lasts only while a map sharing this data lives.
const ResizeOutcome* OutcomeMap::find(const std::string& path) const {
  if (!data_) return nullptr;
  const auto found = data_->indexByPath.find(path);
  return found == data_->indexByPath.end() ? nullptr : &data_->outcomes[found->second];
}

const std::vector<ResizeOutcome>& OutcomeMap::inOrder() const {
  static const std::vector<ResizeOutcome> kNone;
  return data_ ? data_->outcomes : kNone;
}

ResizerState ResizerState::copyWith(Changes changes) const {
  ResizerState next = *this;
  // Tests presence, not content: an empty list given here still replaces the old one, as
  // clearFiles needs.
  if (changes.files) next.files = std::move(*changes.files);
  if (changes.options) next.options = *changes.options;
  if (changes.outcomes) next.outcomes = std::move(*changes.outcomes);
  if (changes.phase) next.phase = *changes.phase;
  if (changes.progress) next.progress = *changes.progress;
  if (changes.optionsOpen) next.optionsOpen = *changes.optionsOpen;
  if (changes.stopping) next.stopping = *changes.stopping;
  return next;
}

}  // namespace photo_scaler
