/*
 * Turns each posted task into a queued Qt call, so it never runs inside post itself.
 */
#include "qt_executor.h"

#include <QMetaObject>

namespace mornel {

QtExecutor::QtExecutor() : context_(std::make_unique<QObject>()) {}

QtExecutor::~QtExecutor() = default;

void QtExecutor::post(std::function<void()> task) {
  QMetaObject::invokeMethod(context_.get(), std::move(task), Qt::QueuedConnection);
}

}  // namespace mornel
