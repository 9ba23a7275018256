/*
 * Checks that posted tasks wait for the event loop, run there in the order they were posted, and
 * are dropped with their executor.
 */
#include "qt_executor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <thread>

namespace mornel {
namespace {

TEST(QtExecutorTest, RunsTasksFromAnyThreadOnTheEventLoopInOrder) {
  QtExecutor executor;
  std::vector<int> ran;
  std::vector<QThread*> threads;
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) {
      executor.post([&ran, &threads, i] {
        ran.push_back(i);
        threads.push_back(QThread::currentThread());
      });
    }
  });
  worker.join();
  // The worker has finished, yet no task may have run, since this thread has not processed events.
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 3; }, 5000));
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  for (QThread* thread : threads) EXPECT_EQ(thread, QCoreApplication::instance()->thread());
}

TEST(QtExecutorTest, TasksLeftWhenItIsGoneAreDropped) {
  bool ran = false;
  {
    QtExecutor executor;
    executor.post([&ran] { ran = true; });
  }
  // Gives a task that was wrongly kept its chance to run.
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace mornel
