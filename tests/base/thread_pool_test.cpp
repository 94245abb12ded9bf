/*
 * Drives a pool of workers through its life: queueing, growing, shrinking and being destroyed, in
 * time or too late. Routines report each item into a shared record, and the tests wait on that
 * record instead of guessing when a worker has run. Futures hold workers inside a routine where a
 * test needs them busy.
 */
#include "base/thread_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <vector>

namespace qm {
namespace {

using namespace std::chrono_literals;

// What the routines of a test share; owned jointly so that a late worker never outlives it.
struct Record {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::intptr_t> ran;
  int writesAfterRelease = 0;

  void add(std::intptr_t item) {
    std::lock_guard lock(mutex);
    ran.push_back(item);
    changed.notify_all();
  }
  // Returns false if fewer than count items were recorded within the limit. Items recorded before
  // the call count too, because the predicate is checked before waiting.
  bool waitFor(std::size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit, [&] { return ran.size() >= count; });
  }
};

TEST(ThreadPool, OneWorkerRunsItemsStrictlyInQueueOrder) {
  auto record = std::make_shared<Record>();
  auto pool = ThreadPool::create(1, 1, [record](std::intptr_t item) { record->add(item); }, 10000, 1 << 20);
  ASSERT_TRUE(pool);
  for (std::intptr_t i = 1; i <= 200; ++i) ASSERT_TRUE(pool->queue(i));
  ASSERT_TRUE(record->waitFor(200, 10s));
  std::vector<std::intptr_t> expected(200);
  for (std::intptr_t i = 0; i < 200; ++i) expected[i] = i + 1;
  // Read without the mutex: the 200th add was the last one, and waitFor saw its result under the
  // lock.
  EXPECT_EQ(record->ran, expected);
  EXPECT_EQ(pool->threadCount(), 1);
  EXPECT_TRUE(pool->destroy(5000));
  EXPECT_FALSE(pool->queue(201));
}

TEST(ThreadPool, MinimumEqualToMaximumKeepsEveryWorkerThroughIdleTimeouts) {
  auto pool = ThreadPool::create(3, 3, [](std::intptr_t) {}, 10, 1 << 20);
  ASSERT_TRUE(pool);
  // Fifteen times the 10 ms idle timeout, long enough for a surplus worker to have left.
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(pool->threadCount(), 3);
  EXPECT_EQ(pool->idleCount(), 3);
  EXPECT_TRUE(pool->destroy(5000));
  EXPECT_EQ(pool->threadCount(), 0);
}

TEST(ThreadPool, ExtraWorkersStartWhenNoneIsIdleAndEndAfterTheIdleTimeout) {
  auto gate = std::make_shared<std::shared_future<void>>();
  std::promise<void> open;
  *gate = open.get_future().share();
  auto record = std::make_shared<Record>();
  // The item is recorded before the worker blocks on the gate, so once waitFor(i) returns, i
  // workers are occupied and item i + 1 finds none idle. Three items thus bring the pool from one
  // thread to its maximum of three.
  auto pool = ThreadPool::create(1, 3, [gate, record](std::intptr_t item) {
    record->add(item);
    gate->wait();
  }, 50, 1 << 20);
  ASSERT_TRUE(pool);
  for (std::intptr_t i = 1; i <= 3; ++i) {
    ASSERT_TRUE(pool->queue(i));
    ASSERT_TRUE(record->waitFor(static_cast<std::size_t>(i), 5s));  // each item finds a new worker
  }
  EXPECT_EQ(pool->threadCount(), 3);
  EXPECT_EQ(pool->idleCount(), 0);
  open.set_value();
  // Polls for up to about 2 s, since workers leave on their own after 50 ms without work.
  for (int i = 0; i < 200 && pool->threadCount() > 1; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(pool->threadCount(), 1);
  EXPECT_TRUE(pool->destroy(5000));
}

TEST(ThreadPool, DestroyReturnsAtItsLimitAndTheLateWorkerChangesNothing) {
  auto record = std::make_shared<Record>();
  auto release = std::make_shared<std::promise<void>>();
  auto released = release->get_future().share();
  auto finished = std::make_shared<std::promise<void>>();
  auto routine = [record, released, finished](std::intptr_t item) {
    record->add(item);
    released.wait();
    // Asked through a static call, because the pool object is already gone when the worker gets
    // here.
    if (!ThreadPool::currentPoolReleased()) {
      std::lock_guard lock(record->mutex);
      ++record->writesAfterRelease;  // would be a write into a run that has ended
    }
    // A promise can be set once, so a second item reaching this line would throw.
    finished->set_value();
  };
  auto pool = ThreadPool::create(1, 1, routine, 10000, 1 << 20);
  ASSERT_TRUE(pool);
  for (std::intptr_t i = 1; i <= 3; ++i) ASSERT_TRUE(pool->queue(i));
  // Item 1 must be inside the routine before destroy is called; otherwise there would be no stuck
  // worker to time out on.
  ASSERT_TRUE(record->waitFor(1, 5s));

  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(pool->destroy(200));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 190ms);
  EXPECT_LT(waited, 3s);
  pool.reset();  // the pool object is freed while its worker is still stuck

  release->set_value();
  finished->get_future().wait();
  std::this_thread::sleep_for(50ms);  // let the worker leave its loop
  std::lock_guard lock(record->mutex);
  EXPECT_EQ(record->ran, (std::vector<std::intptr_t>{1}));  // the queued items never ran
  EXPECT_EQ(record->writesAfterRelease, 0);
}

}  // namespace
}  // namespace qm
