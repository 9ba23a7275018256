#include "qt_executor.h"

#include <QMetaObject>

namespace mornel {

QtExecutor::QtExecutor() : context_(new QObject) {}

QtExecutor::~QtExecutor() {
  // Queued calls to a deleted context object are discarded by Qt.
  delete context_;
}

void QtExecutor::post(std::function<void()> task) {
  QMetaObject::invokeMethod(context_, std::move(task), Qt::QueuedConnection);
}

}  // namespace mornel
