#include "base/ranked_mutex.h"

#include <cassert>

namespace qm {
namespace {
// Highest rank the current thread holds; 0 when it holds none of ours.
thread_local int heldRank = 0;
}  // namespace

void RankedMutex::lock() {
  [[maybe_unused]] const bool reentry = owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
  // Checked before waiting, so that an order fault stops here and not in a deadlock.
  assert((reentry || heldRank < static_cast<int>(rank_)) && "locks taken out of their fixed order");
  mutex_.lock();
  if (depth_++ > 0) return;
  owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  previousRank_ = heldRank;
  heldRank = static_cast<int>(rank_);
}

void RankedMutex::unlock() {
  if (--depth_ == 0) {
    heldRank = previousRank_;
    owner_.store(std::thread::id{}, std::memory_order_relaxed);
  }
  mutex_.unlock();
}

}  // namespace qm
