/*
 * Each start() takes the next number from runs_ and hands it to the routine in a JobRun. A run
 * whose number is no longer the newest counts as stopped, and its reports are dropped. Faces and
 * stop hooks are fetched under the mutex but called after its release.
 */
#include "base/job_slot.h"

#include <chrono>
#include <thread>

namespace qm {

bool JobRun::stopped() const { return !slot_.isNewest(number_) || slot_.stopRequested(); }

void JobRun::report(const JobProgress& progress) const {
  std::shared_ptr<JobSlot::Face> face;
  {
    std::lock_guard lock(slot_.mutex_);
    if (!slot_.isNewest(number_)) return;
    slot_.progress_ = progress;
    face = slot_.face_;
  }
  // Unlocked, so a face may call progress() without deadlock; the shared pointer keeps it alive if
  // start() replaces it.
  if (face && *face) (*face)(progress);
}

JobStart JobSlot::start(Routine routine, Face face, std::function<void()> onStop) {
  if (busy()) return JobStart::Busy;
  std::uint64_t number = 0;
  {
    std::lock_guard lock(mutex_);
    number = ++runs_;
    progress_ = {};
    face_ = std::make_shared<Face>(std::move(face));
    onStop_ = std::move(onStop);
  }
  // Cleared only after runs_ moved on; earlier, an older run still finishing would see its stop
  // request withdrawn.
  stopRequested_.store(false);
  const bool started = worker_.start(
      [this, number, routine = std::move(routine)](std::intptr_t) { routine(JobRun(*this, number)); }, 0);
  return started ? JobStart::Started : JobStart::NoThread;
}

void JobSlot::requestStop() {
  stopRequested_.store(true);
  std::function<void()> onStop;
  {
    std::lock_guard lock(mutex_);
    onStop = onStop_;
  }
  if (onStop) onStop();
}

JobProgress JobSlot::progress() const {
  std::lock_guard lock(mutex_);
  return progress_;
}

void JobSlot::waitForRuns(const std::function<void()>& whileWaiting) const {
  while (running()) {
    if (whileWaiting) whileWaiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace qm
