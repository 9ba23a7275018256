/*
 * Checks the hand-over between a promise, its future and the event loop that runs continuations. A
 * continuation is queued on the loop and runs when the loop is driven, whichever thread sets the
 * value and whether it was attached before or after. Errors travel through the same pair: get
 * rethrows them, a dropped promise counts as one, and an error nobody read is printed to standard
 * error.
 */
#include "async/future.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace mornel {
namespace {

TEST(FutureTest, ContinuationRunsOnTheExecutorWithTheValueFromAnotherThread) {
  EventLoop loop;
  Promise<int> promise;
  int seen = 0;
  std::thread::id ranOn;
  promise.future().onComplete(loop, [&](const Future<int>& done) {
    seen = done.get();
    ranOn = std::this_thread::get_id();
  });
  std::thread worker([p = std::move(promise)]() mutable { p.setValue(42); });
  worker.join();
  // The worker has been joined, so the value is already set; a zero here shows that setting it did
  // not run the continuation on the worker.
  EXPECT_EQ(seen, 0) << "nothing may run before the loop does";
  ASSERT_TRUE(loop.runUntil([&] { return seen != 0; }));
  EXPECT_EQ(seen, 42);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(FutureTest, ContinuationAttachedAfterCompletionStillRuns) {
  EventLoop loop;
  Promise<int> promise;
  promise.setValue(7);
  int seen = 0;
  promise.future().onComplete(loop, [&](const Future<int>& done) { seen = done.get(); });
  loop.runPending();
  EXPECT_EQ(seen, 7);
}

TEST(FutureTest, ErrorIsRethrownByGet) {
  Promise<int> promise;
  promise.setError(std::make_exception_ptr(std::runtime_error("disk full")));
  EXPECT_THROW(
      {
        try {
          promise.future().get();
        } catch (const std::runtime_error& error) {
          EXPECT_STREQ(error.what(), "disk full");
          // The inner catch checks the text; rethrowing lets EXPECT_THROW check the type as well.
          throw;
        }
      },
      std::runtime_error);
}

TEST(FutureTest, DroppedPromiseFailsItsFuture) {
  Future<int> future;
  {
    Promise<int> promise;
    future = promise.future();
  }
  ASSERT_TRUE(future.ready());
  EXPECT_THROW(future.get(), std::runtime_error);
}

TEST(FutureTest, UnreadErrorIsReportedOnceOnStandardError) {
  testing::internal::CaptureStderr();
  {
    Promise<std::monostate> promise;
    // Held in a variable so that the future lives until the block ends without being read. The
    // exact comparison below would also fail on a second report.
    auto future = promise.future();
    promise.setError(std::make_exception_ptr(std::runtime_error("access denied")));
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unhandled asynchronous error: access denied\n");
}

TEST(FutureTest, ReadErrorIsNotReported) {
  testing::internal::CaptureStderr();
  {
    Promise<std::monostate> promise;
    auto future = promise.future();
    promise.setError(std::make_exception_ptr(std::runtime_error("access denied")));
    // Looking at error() counts as reading it, even without a get().
    EXPECT_NE(future.error(), nullptr);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace mornel
