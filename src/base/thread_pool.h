#pragma once
// A fixed set of worker threads taking numbered work items from a first-in first-out queue.
// The download run creates one with minimum = maximum workers; `destroy` waits at most its limit,
// after which late workers still hold the pool's shared state, so nothing they touch is freed.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/worker_threads.h"

namespace qm {

class ThreadPool {
 public:
  // Starts `minThreads` workers at once. Workers beyond the minimum end after `idleTimeoutMs`
  // without work. Null when not even the first worker could be started.
  static std::unique_ptr<ThreadPool> create(int minThreads, int maxThreads, ThreadRoutine routine,
                                            int idleTimeoutMs, std::size_t stackSizeBytes);
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;
  // A pool not destroyed yet is destroyed with the default limit.
  ~ThreadPool();

  // Appends `parameter` at the tail of the queue and wakes one worker, starting one more first
  // when none is idle and fewer than the maximum are alive. False once the pool is destroyed.
  [[nodiscard]] bool queue(std::intptr_t parameter);
  int threadCount() const;
  int idleCount() const;

  // Raises the stop signal, drops the items still queued and waits until the last worker has
  // ended or `waitLimitMs` has passed. A worker finishes the item it is running, then ends.
  // True when every worker had ended within the limit.
  [[nodiscard]] bool destroy(int waitLimitMs);

  // For a routine running on a pool worker: true once its pool has been destroyed and released,
  // so that a worker outliving the wait limit can leave without changing anything.
  static bool currentPoolReleased();

  struct Shared;

 private:
  explicit ThreadPool(std::shared_ptr<Shared> shared);
  std::shared_ptr<Shared> shared_;
  bool destroyed_ = false;
};

}  // namespace qm
