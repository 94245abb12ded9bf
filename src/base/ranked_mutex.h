#pragma once
// The program's four locks are always taken in one order: the product list's fill lock, the
// product store's lock, WorkerLock, the error log's lock. RankedMutex carries that rank and, in
// builds with assertions, stops a thread that takes them out of order before it can deadlock.
#include <atomic>
#include <mutex>
#include <thread>

namespace qm {

enum class LockRank : int {
  ListFill = 1,
  ProductStore = 2,
  Worker = 3,
  ErrorLog = 4,
};

class RankedMutex {
 public:
  explicit RankedMutex(LockRank rank) : rank_(rank) {}
  RankedMutex(const RankedMutex&) = delete;
  RankedMutex& operator=(const RankedMutex&) = delete;

  void lock();
  void unlock();
  LockRank rank() const { return rank_; }

 private:
  std::recursive_mutex mutex_;
  LockRank rank_;
  int previousRank_ = 0;  // the holder's rank before this lock; restored on unlock
  int depth_ = 0;         // re-entries by the holding thread
  std::atomic<std::thread::id> owner_{};
};

// The download run's lock: short changes of the progress list, the run's shared state and the
// list's item ids.
class WorkerLock : public RankedMutex {
 public:
  WorkerLock() : RankedMutex(LockRank::Worker) {}
};

}  // namespace qm
