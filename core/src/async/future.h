#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

#include "async/executor.h"

namespace mornel {

// Writes an error that completed a future nobody looked at to the standard error stream,
// the way an unhandled asynchronous error ends.
void reportUnhandledError(const std::exception_ptr& error) noexcept;

template <class T>
class Future;
template <class T>
class Promise;

namespace detail {

template <class T>
struct FutureState {
  std::mutex mutex;
  std::condition_variable completed;
  bool done = false;
  bool continuationsPosted = false;  // what wait() waits for
  std::optional<T> value;
  std::exception_ptr error;
  bool errorObserved = false;
  std::vector<std::pair<Executor*, std::function<void()>>> continuations;

  ~FutureState() {
    if (error && !errorObserved) reportUnhandledError(error);
  }
};

}  // namespace detail

// The result of an asynchronous operation: a value or an error, once. Copies share the result.
// An error that no one reads (get, error, or a continuation) is reported when the last copy goes.
template <class T>
class Future {
 public:
  Future() = default;

  bool valid() const { return state_ != nullptr; }

  bool ready() const {
    std::lock_guard lock(state_->mutex);
    return state_->done;
  }

  // Blocks until the result is there; does not count as reading an error.
  void wait() const {
    std::unique_lock lock(state_->mutex);
    state_->completed.wait(lock, [&] { return state_->continuationsPosted; });
  }

  // Blocks until the result is there; returns the value or throws the error.
  T get() const {
    wait();
    std::lock_guard lock(state_->mutex);
    if (state_->error) {
      state_->errorObserved = true;
      std::rethrow_exception(state_->error);
    }
    return *state_->value;
  }

  // The error, or null; only meaningful once ready.
  std::exception_ptr error() const {
    std::lock_guard lock(state_->mutex);
    state_->errorObserved = true;
    return state_->error;
  }

  // Runs then(*this) on the executor once the result is there (at once when it already is).
  // Attaching a continuation counts as handling an error.
  void onComplete(Executor& executor, std::function<void(const Future<T>&)> then) const {
    auto run = [state = state_, then = std::move(then)] { then(Future<T>(state)); };
    {
      std::lock_guard lock(state_->mutex);
      state_->errorObserved = true;
      if (!state_->done) {
        state_->continuations.emplace_back(&executor, std::move(run));
        return;
      }
    }
    executor.post(std::move(run));
  }

 private:
  friend class Promise<T>;
  explicit Future(std::shared_ptr<detail::FutureState<T>> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::FutureState<T>> state_;
};

// The writing side of a Future. A promise dropped without a result fails its future, so a
// caller never waits for a worker that died.
template <class T>
class Promise {
 public:
  Promise() : state_(std::make_shared<detail::FutureState<T>>()) {}
  Promise(Promise&&) noexcept = default;
  Promise& operator=(Promise&&) noexcept = default;
  Promise(const Promise&) = delete;
  Promise& operator=(const Promise&) = delete;
  ~Promise() {
    if (state_ && !completed_)
      setError(std::make_exception_ptr(std::runtime_error("the operation ended without a result")));
  }

  Future<T> future() const { return Future<T>(state_); }

  void setValue(T value) {
    complete([&](detail::FutureState<T>& state) { state.value = std::move(value); });
  }
  void setError(std::exception_ptr error) {
    complete([&](detail::FutureState<T>& state) { state.error = std::move(error); });
  }

 private:
  template <class Fill>
  void complete(Fill fill) {
    completed_ = true;
    std::vector<std::pair<Executor*, std::function<void()>>> continuations;
    {
      std::lock_guard lock(state_->mutex);
      fill(*state_);
      state_->done = true;
      continuations.swap(state_->continuations);
    }
    // Post before waking waiters: a waiter may tear down the executor as soon as it wakes.
    for (auto& [executor, run] : continuations) executor->post(std::move(run));
    std::lock_guard lock(state_->mutex);
    state_->continuationsPosted = true;
    state_->completed.notify_all();
  }

  std::shared_ptr<detail::FutureState<T>> state_;
  bool completed_ = false;
};

// An operation that ends without a value.
using Completion = Future<std::monostate>;
using CompletionPromise = Promise<std::monostate>;

}  // namespace mornel
