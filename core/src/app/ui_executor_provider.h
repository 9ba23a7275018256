#pragma once

#include "async/executor.h"
#include "state/provider.h"

namespace mornel {

// Where results of background work come back to the state graph: the UI thread's executor.
// The program's entry supplies it; tests pass an EventLoop.
inline const Provider<Executor*> uiExecutorProvider{"uiExecutorProvider", [](Ref&) -> Executor* {
  throw UnimplementedError("uiExecutorProvider must be overridden by the program's entry");
}};

}  // namespace mornel
