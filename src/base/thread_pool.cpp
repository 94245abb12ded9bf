/*
 * Runs queued numbers through one routine on detached threads. All state sits in a Shared block
 * guarded by its mutex, and each worker owns a reference to it, so the block outlives the
 * ThreadPool object when a worker is late. queue adds an item and may add a worker, runWorker
 * takes items until the stop signal or an idle timeout, and destroy raises the signal and waits
 * for the count of living workers to reach zero.
 */
#include "base/thread_pool.h"

#include <pthread.h>

#include <algorithm>
#include <climits>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace qm {

struct ThreadPool::Shared {
  std::mutex mutex;
  std::condition_variable workOrStop;  // a queued item or the stop signal
  std::condition_variable workerEnded;
  std::deque<std::intptr_t> items;
  bool stop = false;
  bool released = false;
  int alive = 0;
  int idle = 0;
  int minThreads = 1;
  int maxThreads = 1;
  int idleTimeoutMs = 0;
  std::size_t stackSize = 0;
  ThreadRoutine routine;
};

namespace {

// Null on threads that are not pool workers. The raw pointer stays valid because workerEntry holds
// a reference for as long as runWorker runs.
thread_local ThreadPool::Shared* currentShared = nullptr;

void runWorker(const std::shared_ptr<ThreadPool::Shared>& shared) {
  currentShared = shared.get();
  std::unique_lock lock(shared->mutex);
  ++shared->idle;
  for (;;) {
    bool woken = shared->workOrStop.wait_for(
        lock, std::chrono::milliseconds(shared->idleTimeoutMs),
        [&] { return shared->stop || !shared->items.empty(); });
    if (shared->stop) break;  // the stop signal takes precedence over queued items
    if (!woken) {
      // A timeout ends only surplus workers. The count is read and lowered under one hold of the
      // mutex, so two workers timing out together cannot both leave and drop below the minimum.
      if (shared->alive > shared->minThreads) break;
      continue;
    }
    --shared->idle;
    std::intptr_t item = shared->items.front();
    shared->items.pop_front();
    // The routine runs without the mutex, so other workers proceed and the routine itself may call
    // queue or currentPoolReleased, which lock it.
    lock.unlock();
    shared->routine(item);
    lock.lock();
    ++shared->idle;
  }
  --shared->idle;
  --shared->alive;
  shared->workerEnded.notify_all();
  currentShared = nullptr;
}

void* workerEntry(void* argument) {
  // Takes over the reference allocated in startWorker. It is dropped after runWorker has returned
  // and its lock is released, so the mutex is not destroyed while still held.
  std::unique_ptr<std::shared_ptr<ThreadPool::Shared>> shared(
      static_cast<std::shared_ptr<ThreadPool::Shared>*>(argument));
  runWorker(*shared);
  return nullptr;
}

// Starts one detached worker with the pool's stack size; the caller holds the pool's mutex.
bool startWorker(const std::shared_ptr<ThreadPool::Shared>& shared) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  // A size below the platform's minimum, such as 0, leaves the default stack size in place.
  if (shared->stackSize >= static_cast<std::size_t>(PTHREAD_STACK_MIN)) pthread_attr_setstacksize(&attributes, shared->stackSize);
  auto* argument = new std::shared_ptr<ThreadPool::Shared>(shared);
  pthread_t thread;
  int rc = pthread_create(&thread, &attributes, workerEntry, argument);
  pthread_attr_destroy(&attributes);
  if (rc != 0) {
    // No thread was created to take over the reference, so it is freed here.
    delete argument;
    return false;
  }
  // Counted by the starter, not by the new thread, so that queue and destroy already see a worker
  // that has not run yet. The idle count is raised by the worker itself.
  ++shared->alive;
  return true;
}

constexpr int kDefaultDestroyLimitMs = 30000;

}  // namespace

ThreadPool::ThreadPool(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

std::unique_ptr<ThreadPool> ThreadPool::create(int minThreads, int maxThreads, ThreadRoutine routine,
                                               int idleTimeoutMs, std::size_t stackSizeBytes) {
  auto shared = std::make_shared<Shared>();
  // Limits are raised to usable values: 0 and 0 become 1 and 1, while a minimum of 4 with a
  // maximum of 2 becomes 4 and 4.
  shared->minThreads = std::max(1, minThreads);
  shared->maxThreads = std::max(shared->minThreads, maxThreads);
  shared->idleTimeoutMs = std::max(1, idleTimeoutMs);
  shared->stackSize = stackSizeBytes;
  shared->routine = std::move(routine);
  std::lock_guard lock(shared->mutex);
  for (int i = 0; i < shared->minThreads; ++i)
    if (!startWorker(shared)) break;
  if (shared->alive == 0) return nullptr;
  return std::unique_ptr<ThreadPool>(new ThreadPool(shared));
}

ThreadPool::~ThreadPool() {
  if (!destroyed_) (void)destroy(kDefaultDestroyLimitMs);  // nobody is left to tell about a late worker
}

bool ThreadPool::queue(std::intptr_t parameter) {
  std::lock_guard lock(shared_->mutex);
  if (shared_->stop) return false;
  // A failed start is not an error here: the item is queued all the same, and a worker already
  // alive takes it later.
  if (shared_->idle == 0 && shared_->alive < shared_->maxThreads) startWorker(shared_);
  shared_->items.push_back(parameter);
  shared_->workOrStop.notify_one();
  return true;
}

int ThreadPool::threadCount() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->alive;
}

int ThreadPool::idleCount() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->idle;
}

bool ThreadPool::destroy(int waitLimitMs) {
  destroyed_ = true;
  std::unique_lock lock(shared_->mutex);
  shared_->stop = true;
  shared_->items.clear();
  shared_->workOrStop.notify_all();
  bool allEnded = shared_->workerEnded.wait_for(lock, std::chrono::milliseconds(std::max(0, waitLimitMs)),
                                                [&] { return shared_->alive == 0; });
  // Set even when the wait timed out: this is how a late worker learns, through
  // currentPoolReleased, that nobody waits for it any more.
  shared_->released = true;
  return allEnded;
}

bool ThreadPool::currentPoolReleased() {
  if (!currentShared) return false;
  std::lock_guard lock(currentShared->mutex);
  return currentShared->released;
}

}  // namespace qm
