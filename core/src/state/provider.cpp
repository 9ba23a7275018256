/*
 * Builds entries on first use and carries changes through the graph. A read finds or creates the
 * entry and ensureBuilt runs its compute; whatever that watches gets an edge in both directions.
 * publish rebuilds dependents depth first before it calls listeners, and a rebuilt entry publishes
 * in turn only when compute reports a change.
 */
#include "state/provider.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace mornel {
namespace detail {

void EntryBase::ensureBuilt() {
  if (built_) return;
  // building_ is set while compute runs, so a first build that arrives here again has asked for
  // its own value, directly or through other entries.
  if (building_) throw std::logic_error("provider cycle: " + provider_.name() + " watches itself");
  runBuild();
}

// Edges go first, so that the entry ends up depending only on what this build watches.
void EntryBase::rebuild() {
  forgetDependencies();
  if (runBuild()) publish();
}

bool EntryBase::runBuild() {
  building_ = true;
  Ref ref(container_, this);
  bool changed = false;
  try {
    changed = compute(ref);
  } catch (...) {
    building_ = false;
    throw;
  }
  building_ = false;
  built_ = true;
  return changed;
}

void EntryBase::watch(EntryBase& dependency) {
  if (std::find(dependencies_.begin(), dependencies_.end(), &dependency) != dependencies_.end()) return;
  dependencies_.push_back(&dependency);
  dependency.dependents_.push_back(this);
}

void EntryBase::forgetDependencies() {
  for (EntryBase* dependency : dependencies_) std::erase(dependency->dependents_, this);
  dependencies_.clear();
}

void EntryBase::publish() {
  // Dependents first, so that a listener reading a derived value sees it already updated.
  const auto dependents = dependents_;
  // Iterates over a copy, since each rebuild takes its entry out of dependents_ and may put it
  // back.
  for (EntryBase* dependent : dependents) dependent->rebuild();

  std::erase_if(listeners_, [](const auto& slot) { return !slot->active; });
  const auto listeners = listeners_;
  // The copy allows callbacks to add listeners; the active test skips one cancelled by an earlier
  // callback.
  for (const auto& slot : listeners)
    if (slot->active) slot->onChange();
}

}  // namespace detail

ProviderContainer::ProviderContainer(std::vector<Override> overrides) : overrides_(std::move(overrides)) {
  for (auto first = overrides_.begin(); first != overrides_.end(); ++first) {
    const bool repeated = std::any_of(std::next(first), overrides_.end(), [&](const Override& later) {
      return &later.provider() == &first->provider();
    });
    if (repeated) throw std::invalid_argument(first->provider().name() + " is overridden twice");
  }
}

void ProviderContainer::requireOwnerThread([[maybe_unused]] const char* operation) const {
#ifndef NDEBUG
  if (std::this_thread::get_id() == owner_) return;
  std::fprintf(stderr, "%s called on a thread other than the one that made the provider container\n",
               operation);
  std::abort();
#endif
}

ProviderContainer::~ProviderContainer() {
  while (!entries_.empty()) entries_.pop_back();
}

detail::EntryBase& ProviderContainer::entry(const detail::ProviderBase& provider,
                                            const detail::EntryFactory& makeDefault) {
  // Identity is the provider's address, so two providers with equal names stay separate.
  for (const auto& existing : entries_)
    if (&existing->provider() == &provider) return *existing;
  const auto overridden = std::find_if(overrides_.begin(), overrides_.end(), [&](const Override& candidate) {
    return &candidate.provider() == &provider;
  });
  entries_.push_back(overridden != overrides_.end() ? overridden->makeEntry(*this) : makeDefault(*this));
  return *entries_.back();
}

}  // namespace mornel
