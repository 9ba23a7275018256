#pragma once

// A small observable state graph.
//
// Providers are constant descriptors, usually namespace-scope `inline const` objects; every
// value lives in a ProviderContainer, so two containers never share state.
//
//   // A value built on first read; it may watch other entries and is rebuilt when they change.
//   inline const Provider<std::string> greetingProvider{"greetingProvider", [](Ref& ref) {
//     return ref.watch(localeProvider) == "de" ? std::string("Hallo") : std::string("Hello");
//   }};
//
//   // One piece of mutable state with its only writer.
//   class CounterController : public Notifier<int> {
//    public:
//     int build() override { return 0; }          // the first state; may use ref()
//     void increment() { setState(state() + 1); }  // publishes a replacement
//   };
//   inline const NotifierProvider<CounterController> counterProvider{"counterProvider"};
//
//   ProviderContainer root({appSpecProvider.overrideWithValue(spec)});
//   int now = root.read(counterProvider);             // one-off read
//   root.notifier(counterProvider).increment();       // an operation of the writer
//   Subscription keep = root.listen(counterProvider, [](const int& next) { ... });
//
// Listeners hear of a change after the new value is in place; a value type with == is only
// published when it differs from the old one. Dropping the Subscription stops the callbacks.
// Reads return copies: keep large states behind std::shared_ptr<const T>. Call watch only while
// building; read and notifier anywhere. A build that throws is not kept: the next read tries again.
//
// Single-threaded by design: a container and everything in it belong to the thread that made it
// (the UI thread). Work on other threads comes back through an Executor before it touches state.
// Debug builds stop the program when setState, listen or a notifier's operation runs on another.

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace mornel {

// An operation that the program must supply before it is used.
class UnimplementedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class ProviderContainer;
class Ref;

namespace detail {

class EntryBase;

class ProviderBase {
 public:
  explicit ProviderBase(std::string name) : name_(std::move(name)) {}
  ProviderBase(const ProviderBase&) = delete;
  ProviderBase& operator=(const ProviderBase&) = delete;
  virtual ~ProviderBase() = default;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

struct ListenerSlot {
  std::function<void()> onChange;
  bool active = true;
};

// One provider's place in a container: its value and its edges in the graph.
class EntryBase {
 public:
  EntryBase(ProviderContainer& container, const ProviderBase& provider)
      : container_(container), provider_(provider) {}
  EntryBase(const EntryBase&) = delete;
  EntryBase& operator=(const EntryBase&) = delete;
  virtual ~EntryBase() = default;

  const ProviderBase& provider() const { return provider_; }
  bool built() const { return built_; }

  // Builds the value on first use; a build that throws leaves the entry unbuilt.
  void ensureBuilt();
  // Builds again because something it watched changed; tells its own audience when the value did.
  void rebuild();

  void watch(EntryBase& dependency);
  void addListener(std::shared_ptr<ListenerSlot> slot) { listeners_.push_back(std::move(slot)); }

 protected:
  // Computes and stores the value; true when it differs from the one before.
  virtual bool compute(Ref& ref) = 0;
  // Tells listeners and dependent entries that the value was replaced.
  void publish();
  ProviderContainer& container() { return container_; }

 private:
  void forgetDependencies();
  bool runBuild();

  ProviderContainer& container_;
  const ProviderBase& provider_;
  bool built_ = false;
  bool building_ = false;
  std::vector<EntryBase*> dependencies_;
  std::vector<EntryBase*> dependents_;
  std::vector<std::shared_ptr<ListenerSlot>> listeners_;
};

template <class T>
class ValueEntry : public EntryBase {
 public:
  using EntryBase::EntryBase;
  const T& value() const { return *value_; }

 protected:
  bool store(T next) {
    if constexpr (std::equality_comparable<T>) {
      if (value_ && *value_ == next) return false;
    }
    value_.emplace(std::move(next));
    return true;
  }

 private:
  std::optional<T> value_;
};

template <class T>
class ComputedEntry final : public ValueEntry<T> {
 public:
  ComputedEntry(ProviderContainer& container, const ProviderBase& provider, std::function<T(Ref&)> build)
      : ValueEntry<T>(container, provider), build_(std::move(build)) {}

 protected:
  bool compute(Ref& ref) override { return this->store(build_(ref)); }

 private:
  std::function<T(Ref&)> build_;
};

template <class N>
class NotifierEntry;

using EntryFactory = std::function<std::unique_ptr<EntryBase>(ProviderContainer&)>;

}  // namespace detail

// A provider whose value has type T; what read, watch and listen accept.
template <class T>
class ProviderOf : public detail::ProviderBase {
 public:
  using Value = T;
  using detail::ProviderBase::ProviderBase;
  virtual std::unique_ptr<detail::EntryBase> makeEntry(ProviderContainer& container) const = 0;
};

// Replaces a provider's default in the container that is constructed with it.
class Override {
 public:
  Override(const detail::ProviderBase& provider, detail::EntryFactory makeEntry)
      : provider_(&provider), makeEntry_(std::move(makeEntry)) {}
  const detail::ProviderBase& provider() const { return *provider_; }
  std::unique_ptr<detail::EntryBase> makeEntry(ProviderContainer& container) const {
    return makeEntry_(container);
  }

 private:
  const detail::ProviderBase* provider_;
  detail::EntryFactory makeEntry_;
};

// Stops its listener when cancelled or destroyed; harmless after the container is gone.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::weak_ptr<detail::ListenerSlot> slot) : slot_(std::move(slot)) {}
  Subscription(Subscription&&) noexcept = default;
  Subscription& operator=(Subscription&& other) noexcept {
    cancel();
    slot_ = std::move(other.slot_);
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { cancel(); }

  void cancel() {
    if (auto slot = slot_.lock()) slot->active = false;
    slot_.reset();
  }

 private:
  std::weak_ptr<detail::ListenerSlot> slot_;
};

template <class N>
class NotifierProvider;

// What a build sees: watch makes the entry being built depend on another, read does not.
class Ref {
 public:
  Ref(ProviderContainer& container, detail::EntryBase* dependent)
      : container_(container), dependent_(dependent) {}

  template <class T>
  T watch(const ProviderOf<T>& provider);
  template <class T>
  T read(const ProviderOf<T>& provider);
  template <class N>
  N& notifier(const NotifierProvider<N>& provider);

  // See ProviderContainer::requireOwnerThread.
  void requireOwnerThread(const char* operation) const;

 private:
  ProviderContainer& container_;
  detail::EntryBase* dependent_;
};

// Owns one piece of state and is its only writer. build() gives the first state; it runs again
// when an entry that it watched through ref() changes.
template <class S>
class Notifier {
 public:
  using State = S;
  Notifier() = default;
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;
  virtual ~Notifier() = default;

  virtual State build() = 0;

 protected:
  const State& state() const { return entry_->value(); }
  // Publishes the replacement to every listener and dependent entry.
  void setState(State next);
  Ref& ref() { return *ref_; }
  // Operations call this first: state belongs to the thread that made the container.
  void requireOwnerThread(const char* operation) const { ref_->requireOwnerThread(operation); }

 private:
  template <class N>
  friend class detail::NotifierEntry;
  detail::ValueEntry<State>* entry_ = nullptr;
  Ref* ref_ = nullptr;
  std::function<void(State)> publish_;
};

namespace detail {

template <class N>
class NotifierEntry final : public ValueEntry<typename N::State> {
 public:
  NotifierEntry(ProviderContainer& container, const ProviderBase& provider, std::unique_ptr<N> notifier)
      : ValueEntry<typename N::State>(container, provider),
        notifier_(std::move(notifier)),
        ref_(container, this) {
    notifier_->entry_ = this;
    notifier_->ref_ = &ref_;
    notifier_->publish_ = [this](typename N::State next) {
      if (this->store(std::move(next))) this->publish();
    };
  }
  N& notifier() { return *notifier_; }

 protected:
  bool compute(Ref&) override { return this->store(notifier_->build()); }

 private:
  std::unique_ptr<N> notifier_;
  Ref ref_;
};

}  // namespace detail

template <class S>
void Notifier<S>::setState(State next) {
  if (entry_ == nullptr || !entry_->built()) throw std::logic_error("setState before the notifier was built");
  requireOwnerThread("setState");
  publish_(std::move(next));
}

// A value made by a build function on first read.
template <class T>
class Provider final : public ProviderOf<T> {
 public:
  using Build = std::function<T(Ref&)>;
  Provider(std::string name, Build build) : ProviderOf<T>(std::move(name)), build_(std::move(build)) {}

  std::unique_ptr<detail::EntryBase> makeEntry(ProviderContainer& container) const override {
    return std::make_unique<detail::ComputedEntry<T>>(container, *this, build_);
  }
  Override overrideWith(Build build) const {
    return Override(*this, [this, build = std::move(build)](ProviderContainer& container) {
      return std::make_unique<detail::ComputedEntry<T>>(container, *this, build);
    });
  }
  Override overrideWithValue(T value) const {
    return overrideWith([value = std::move(value)](Ref&) { return value; });
  }

 private:
  Build build_;
};

// The state of a Notifier N, created when first used; operations go through notifier().
template <class N>
class NotifierProvider final : public ProviderOf<typename N::State> {
 public:
  using Factory = std::function<std::unique_ptr<N>()>;
  explicit NotifierProvider(std::string name) requires std::default_initializable<N>
      : NotifierProvider(std::move(name), [] { return std::make_unique<N>(); }) {}
  NotifierProvider(std::string name, Factory factory)
      : ProviderOf<typename N::State>(std::move(name)), factory_(std::move(factory)) {}

  std::unique_ptr<detail::EntryBase> makeEntry(ProviderContainer& container) const override {
    return std::make_unique<detail::NotifierEntry<N>>(container, *this, factory_());
  }
  // The factory may return a subclass of N, e.g. a fake in tests.
  Override overrideWith(Factory factory) const {
    return Override(*this, [this, factory = std::move(factory)](ProviderContainer& container) {
      return std::make_unique<detail::NotifierEntry<N>>(container, *this, factory());
    });
  }

 private:
  Factory factory_;
};

// The root scope: holds every value of the graph and the overrides it was made with.
class ProviderContainer {
 public:
  // A provider overridden twice is a programming error (std::invalid_argument).
  explicit ProviderContainer(std::vector<Override> overrides = {});
  ProviderContainer(const ProviderContainer&) = delete;
  ProviderContainer& operator=(const ProviderContainer&) = delete;
  ~ProviderContainer();

  // The overrides in the order they were given.
  const std::vector<Override>& overrides() const { return overrides_; }

  // In debug builds, ends the program with a message naming the operation when the calling thread
  // is not the one that made the container; nothing in release builds.
  void requireOwnerThread(const char* operation) const;

  template <class T>
  T read(const ProviderOf<T>& provider) {
    return built<T>(provider).value();
  }

  template <class N>
  N& notifier(const NotifierProvider<N>& provider) {
    return static_cast<detail::NotifierEntry<N>&>(built<typename N::State>(provider)).notifier();
  }

  // Calls back with each new value; the entry is built now if it was not.
  template <class T>
  Subscription listen(const ProviderOf<T>& provider,
                      std::type_identity_t<std::function<void(const T&)>> onChange) {
    requireOwnerThread("listen");
    auto& entry = built<T>(provider);
    auto slot = std::make_shared<detail::ListenerSlot>();
    slot->onChange = [&entry, onChange = std::move(onChange)] { onChange(entry.value()); };
    entry.addListener(slot);
    return Subscription(slot);
  }

 private:
  friend class Ref;

  detail::EntryBase& entry(const detail::ProviderBase& provider, const detail::EntryFactory& makeDefault);

  template <class T>
  detail::ValueEntry<T>& built(const ProviderOf<T>& provider) {
    auto& found = entry(provider, [&provider](ProviderContainer& self) { return provider.makeEntry(self); });
    found.ensureBuilt();
    return static_cast<detail::ValueEntry<T>&>(found);
  }

  std::vector<Override> overrides_;
  std::thread::id owner_ = std::this_thread::get_id();
  // In creation order, destroyed in reverse.
  std::vector<std::unique_ptr<detail::EntryBase>> entries_;
};

template <class T>
T Ref::watch(const ProviderOf<T>& provider) {
  auto& dependency = container_.built<T>(provider);
  if (dependent_ != nullptr) dependent_->watch(dependency);
  return dependency.value();
}

template <class T>
T Ref::read(const ProviderOf<T>& provider) {
  return container_.read(provider);
}

template <class N>
N& Ref::notifier(const NotifierProvider<N>& provider) {
  return container_.notifier(provider);
}

inline void Ref::requireOwnerThread(const char* operation) const { container_.requireOwnerThread(operation); }

}  // namespace mornel
