/*
 * Starts threads that receive a number as their parameter, first through a free function and then
 * through an object that carries a stop request. Routines poll that request, and futures or joins
 * tell the tests when they are done.
 */
#include "base/worker_threads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace qm {
namespace {

using namespace std::chrono_literals;

TEST(StartThread, RunsTheRoutineWithItsParameterDetachedOrKept) {
  std::promise<std::intptr_t> seen;
  ASSERT_TRUE(startThread([&](std::intptr_t p) { seen.set_value(p); }, 42));
  // Waiting here also keeps the promise alive until the detached routine has delivered its value.
  EXPECT_EQ(seen.get_future().get(), 42);

  std::thread kept;
  std::atomic<int> value{0};
  ASSERT_TRUE(startThread([&](std::intptr_t p) { value = static_cast<int>(p); }, 7, &kept));
  ASSERT_TRUE(kept.joinable());
  kept.join();
  EXPECT_EQ(value, 7);
}

TEST(WorkerThread, StopRequestEndsTheRoutineAndTheNextStartClearsIt) {
  WorkerThread worker;
  std::promise<void> ended;
  ASSERT_TRUE(worker.start([&](std::intptr_t) {
    while (!worker.stopRequested()) std::this_thread::sleep_for(1ms);
    ended.set_value();
  }, 1));
  EXPECT_TRUE(worker.running());
  worker.requestStop();
  // The first routine must have seen the stop before the next start clears it, or it could loop
  // on.
  EXPECT_EQ(ended.get_future().wait_for(5s), std::future_status::ready);

  std::promise<bool> stopSeenAtStart;
  ASSERT_TRUE(worker.start([&](std::intptr_t) { stopSeenAtStart.set_value(worker.stopRequested()); }, 2));
  EXPECT_FALSE(stopSeenAtStart.get_future().get());
}

TEST(WorkerThread, ASecondStartRefersToTheNewerThreadAndBothEndAtDestruction) {
  std::atomic<int> endedCount{0};
  {
    WorkerThread worker;
    auto loop = [&](std::intptr_t) {
      while (!worker.stopRequested()) std::this_thread::sleep_for(1ms);
      ++endedCount;
    };
    ASSERT_TRUE(worker.start(loop, 1));
    const auto first = worker.threadId();
    ASSERT_TRUE(worker.start(loop, 2));
    // The first thread is still looping, so its id cannot have been reused for the second.
    EXPECT_NE(worker.threadId(), first);
  }  // asks both to stop and waits for them
  EXPECT_EQ(endedCount, 2);
}

}  // namespace
}  // namespace qm
