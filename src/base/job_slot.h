#pragma once
// One long job's place in the process: the worker threads its runs go on, which run is the
// newest, the stop request and the counts its face shows. A stop is a request the routine honours
// at its safe points; no thread is ever killed. The slot outlives every run: it waits for them
// before it goes.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "base/job_progress.h"
#include "base/stop_check.h"
#include "base/worker_threads.h"

namespace qm {

enum class JobStart {
  Started,
  Busy,      // the newest run goes on and was not asked to stop
  NoThread,  // the system could not create a thread
};

class JobSlot;

// What a running routine sees of its slot: its stop check and where its counts go.
class JobRun {
 public:
  JobRun(JobSlot& slot, std::uint64_t number) : slot_(slot), number_(number) {}
  // True once this run is asked to stop, or a newer run of the slot has started.
  bool stopped() const;
  StopCheck stopCheck() const {
    return [run = *this] { return run.stopped(); };
  }
  // Keeps the counts and hands them to the run's face, on the run's thread; a superseded run's
  // counts are dropped.
  void report(const JobProgress& progress) const;
  ProgressReport reporter() const {
    return [run = *this](const JobProgress& progress) { run.report(progress); };
  }
  std::uint64_t number() const { return number_; }

 private:
  JobSlot& slot_;
  const std::uint64_t number_;
};

class JobSlot {
 public:
  using Routine = std::function<void(const JobRun& run)>;
  // Shows a run's counts (a panel's line, a console line); called on the run's thread.
  using Face = ProgressReport;

  JobSlot() = default;
  JobSlot(const JobSlot&) = delete;
  JobSlot& operator=(const JobSlot&) = delete;
  // Asks every run to stop and waits for them (through the worker's own end). No stop hook is
  // called: what it would tell may be gone.
  ~JobSlot() { stopRequested_.store(true); }

  // Starts `routine` on a new thread as the newest run, its counts going to `face`. Refused while
  // the newest run goes on unasked to stop; a run that was asked may still be finishing, and its
  // stop check stays true once the newer one starts. `onStop` is the run's own stop, for a routine
  // that does not only poll its stop check; requestStop() calls it on the asking thread.
  JobStart start(Routine routine, Face face = {}, std::function<void()> onStop = {});
  // True while the newest run goes on unasked to stop: start() would refuse.
  bool busy() const { return worker_.running() && !stopRequested(); }
  // Asks the newest run to stop.
  void requestStop();
  bool stopRequested() const { return stopRequested_.load(); }
  // True while any run of this slot is still in its routine.
  bool running() const { return worker_.anyRunning(); }
  // How many runs were started; the newest run's number.
  std::uint64_t runs() const { return runs_.load(); }
  // The newest run's counts (zero until it reports).
  JobProgress progress() const;
  // Returns once no run is in its routine, calling `whileWaiting` meanwhile (a window keeps
  // serving the calls a run waits for).
  void waitForRuns(const std::function<void()>& whileWaiting) const;

 private:
  friend class JobRun;
  bool isNewest(std::uint64_t run) const { return runs_.load() == run; }

  std::atomic<std::uint64_t> runs_{0};
  std::atomic<bool> stopRequested_{false};
  mutable std::mutex mutex_;  // the counts and the face
  JobProgress progress_;
  std::shared_ptr<Face> face_;  // the newest run's; it keeps its own state between calls
  std::function<void()> onStop_;  // the newest run's
  WorkerThread worker_;  // last: its end waits for the runs, which read the members above
};

}  // namespace qm
