#pragma once
// Lets a long job's progress through at most once a period, so that a fast job does not flood
// the window with updates; the first update always passes.
#include <chrono>
#include <utility>

#include "base/job_progress.h"

namespace qm {

class ProgressThrottle {
 public:
  static constexpr std::chrono::milliseconds kPeriod{100};  // ten updates a second at most

  explicit ProgressThrottle(std::chrono::milliseconds period = kPeriod) : period_(period) {}

  // True when an update may show now; it then counts as shown.
  bool due() {
    const auto now = std::chrono::steady_clock::now();
    if (shown_ && now - last_ < period_) return false;
    shown_ = true;
    last_ = now;
    return true;
  }
  // How long until the next update may show.
  std::chrono::milliseconds wait() const {
    if (!shown_) return std::chrono::milliseconds(0);
    const auto left = period_ - std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - last_);
    return left.count() > 0 ? left : std::chrono::milliseconds(0);
  }

 private:
  std::chrono::milliseconds period_;
  std::chrono::steady_clock::time_point last_{};
  bool shown_ = false;
};

// A face that hands a run's counts to `show` through a throttle: the first at once, then at most
// once a period, and the last (all done) always, so that a face's closing step is never dropped.
inline ProgressReport throttledFace(ProgressReport show) {
  return [show = std::move(show), throttle = ProgressThrottle()](const JobProgress& progress) mutable {
    if (progress.done >= progress.total || throttle.due()) show(progress);
  };
}

}  // namespace qm
