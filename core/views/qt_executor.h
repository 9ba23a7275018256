#pragma once

#include <QObject>
#include <memory>

#include "async/executor.h"

namespace mornel {

// Runs tasks on the Qt event loop of the thread that made it, the UI thread. Tasks posted after
// the executor is gone are dropped, which only happens at shut-down.
class QtExecutor final : public Executor {
 public:
  QtExecutor();
  ~QtExecutor() override;
  QtExecutor(const QtExecutor&) = delete;
  QtExecutor& operator=(const QtExecutor&) = delete;

  void post(std::function<void()> task) override;

 private:
  // Queued calls to a deleted context object are discarded by Qt.
  std::unique_ptr<QObject> context_;
};

}  // namespace mornel
