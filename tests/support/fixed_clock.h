#pragma once
#include <mutex>

#include "base/clock.h"

namespace qm::test {

// A clock that shows the time the test sets.
class FixedClock : public Clock {
 public:
  explicit FixedClock(LocalDateTime time = {2026, 12, 15, 10, 0, 0}) : time_(time) {}
  LocalDateTime now() const override {
    std::lock_guard lock(mutex_);
    return time_;
  }
  void set(LocalDateTime time) {
    std::lock_guard lock(mutex_);
    time_ = time;
  }

 private:
  mutable std::mutex mutex_;
  LocalDateTime time_;
};

}  // namespace qm::test
