#include "app/download_job.h"

#include <chrono>
#include <thread>

namespace qm {

std::shared_ptr<DownloadRun> composeDownloadRun(ProcessState& state, DownloadPanel& panel, ItemFetch fetch,
                                                int settleMs) {
  const std::shared_ptr<const Settings> settings = state.settings.record();
  DownloadRunSetup setup{.threads = settings->thread,
                         .saveAtOnce = settings->onSaveData,
                         .groupKey = state.currentGroupKey.get(),
                         .itemListFile = state.paths.itemListFile,
                         .taiwanItemHost = state.endpoints.taiwanItemHost,
                         .paths = state.paths,
                         .settleMs = settleMs,
                         .stopWaitMs = settings->answerTimeOut};
  return std::make_shared<DownloadRun>(
      DownloadRunPlace{panel, state.workerLock, state.productStore, state.errorLog, state.productList, state.run}, setup,
      std::move(fetch));
}

namespace {

// The run's own stop knows its phases: the slot's request is passed on to it.
class DownloadStop {
 public:
  explicit DownloadStop(std::shared_ptr<DownloadRun> run) : run_(std::move(run)) {}
  void operator()() const { run_->stop(); }

 private:
  std::shared_ptr<DownloadRun> run_;
};

}  // namespace

JobStart startDownload(ProcessState& state, DownloadPanel& panel, std::shared_ptr<DownloadRun> run,
                       std::string addressText) {
  JobSlot& slot = state.jobs.slot(LongJob::Download);
  if (slot.busy()) return JobStart::Busy;  // the last run is ending on its own: its caption follows
  state.run.downloading = true;
  panel.setStartCaption(longJobRow(LongJob::Download).runningCaption);
  // The face holds the run weakly: a face outliving its run writes nothing.
  const auto face = [weak = std::weak_ptr<DownloadRun>(run)](const JobProgress& progress) {
    if (const std::shared_ptr<DownloadRun> shown = weak.lock()) shown->showProgress(progress);
  };
  const JobStart started = slot.start(
      [run, text = std::move(addressText)](const JobRun& job) { run->run(text, job.reporter()); }, face, DownloadStop(run));
  if (started != JobStart::Started) {  // nothing runs: the panel must not say otherwise
    state.run.downloading = false;
    panel.setStartCaption(longJobRow(LongJob::Download).idleCaption);
  }
  return started;
}

void stopDownload(ProcessState& state) { state.jobs.slot(LongJob::Download).requestStop(); }

void stopDownloadAndWait(ProcessState& state, const std::function<void()>& whileWaiting) {
  JobSlot& slot = state.jobs.slot(LongJob::Download);
  if (!slot.running()) return;
  slot.requestStop();
  state.run.abandonFetches = true;  // nothing of it is kept: the items being fetched need not finish
  slot.waitForRuns(whileWaiting);
}

void finishDownloadKeepingFetched(ProcessState& state, const std::function<void()>& whileWaiting) {
  JobSlot& slot = state.jobs.slot(LongJob::Download);
  bool stopSent = false;
  while (slot.running()) {
    // Only the pool phase is stopped: a stop while preparing or saving would drop products.
    if (!stopSent && state.run.poolActive) {
      slot.requestStop();
      stopSent = true;
    }
    if (whileWaiting) whileWaiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace qm
