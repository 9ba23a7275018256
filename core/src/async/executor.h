#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace mornel {

// Where a completion's continuation runs. The desktop program posts to its UI thread;
// tests and the command-line tool drive an EventLoop of their own.
class Executor {
 public:
  virtual ~Executor() = default;
  // May be called from any thread.
  virtual void post(std::function<void()> task) = 0;
};

// A queue of tasks run by whichever thread calls runPending or runUntil: the "UI thread".
class EventLoop final : public Executor {
 public:
  void post(std::function<void()> task) override;

  // Runs the tasks queued so far and those they queue; returns how many ran.
  int runPending();

  // Runs tasks as they arrive until done() holds or the timeout passes; true when done() held.
  bool runUntil(const std::function<bool()>& done,
                std::chrono::milliseconds timeout = std::chrono::seconds(30));

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace mornel
