#pragma once
// A long job held running: its routine waits until the object releases it (or the slot asks it
// to stop), so that tests can see what a running job refuses and asks.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "base/job_slot.h"

namespace qm::test {

class BusyJob {
 public:
  explicit BusyJob(JobSlot& slot) : slot_(slot) {
    started_ = slot.start([release = release_](const JobRun& run) {
      while (!release->load() && !run.stopped()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }) == JobStart::Started;
  }
  BusyJob(const BusyJob&) = delete;
  BusyJob& operator=(const BusyJob&) = delete;
  ~BusyJob() { release(); }

  bool started() const { return started_; }
  // Lets the routine end and waits for it.
  void release() {
    release_->store(true);
    slot_.waitForRuns({});
  }

 private:
  JobSlot& slot_;
  std::shared_ptr<std::atomic<bool>> release_ = std::make_shared<std::atomic<bool>>(false);
  bool started_ = false;
};

}  // namespace qm::test
