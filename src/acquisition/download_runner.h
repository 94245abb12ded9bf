#pragma once
// The start button's two roles: start a run on a thread of its own, or stop the newest run. A
// run stopped outside its pool phase may still be finishing while a newer one starts; every run
// thread is waited for before the runner goes.
#include <functional>
#include <memory>
#include <string>

#include "acquisition/download_run.h"
#include "base/worker_threads.h"

namespace qm {

class DownloadRunner {
 public:
  DownloadRunner(DownloadPanel& panel, DownloadRunFlags& flags) : panel_(panel), flags_(flags) {}
  DownloadRunner(const DownloadRunner&) = delete;
  DownloadRunner& operator=(const DownloadRunner&) = delete;
  // Stops the newest run and waits for every run thread.
  ~DownloadRunner();

  // Sets `downloading` and the caption "停止", then runs `run` over `addressText` on a new
  // thread. False when no thread could be started.
  bool start(std::shared_ptr<DownloadRun> run, std::string addressText);
  // The stop button for the newest run.
  void stop();
  // True while the newest run's thread is running.
  bool running() const { return thread_.running(); }
  // Stops the newest run and returns once it has ended, calling `whileWaiting` meanwhile (the
  // window keeps serving the calls the run waits for).
  void stopAndWait(const std::function<void()>& whileWaiting);
  // Ends the newest run keeping what it fetched: its pool is stopped once it runs (the run's save
  // question must then be answered Yes), a save underway is left to finish; returns once it has
  // ended, calling `whileWaiting` meanwhile.
  void finishKeepingFetched(const std::function<void()>& whileWaiting);

 private:
  DownloadPanel& panel_;
  DownloadRunFlags& flags_;
  std::shared_ptr<DownloadRun> newest_;
  WorkerThread thread_;
};

}  // namespace qm
