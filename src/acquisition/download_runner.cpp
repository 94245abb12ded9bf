#include "acquisition/download_runner.h"

#include <chrono>
#include <thread>

namespace qm {

DownloadRunner::~DownloadRunner() {
  if (running()) stop();
}

bool DownloadRunner::start(std::shared_ptr<DownloadRun> run, std::string addressText) {
  newest_ = run;
  flags_.downloading = true;
  panel_.setStartCaption(download_text::kStop);
  return thread_.start([run = std::move(run), text = std::move(addressText)](std::intptr_t) { run->run(text); }, 0);
}

void DownloadRunner::stop() {
  if (newest_) newest_->stop();
}

void DownloadRunner::stopAndWait(const std::function<void()>& whileWaiting) {
  if (!running()) return;
  stop();
  flags_.abandonFetches = true;  // nothing of it is kept: the items being fetched need not finish
  while (running()) {
    if (whileWaiting) whileWaiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void DownloadRunner::finishKeepingFetched(const std::function<void()>& whileWaiting) {
  bool stopSent = false;
  while (running()) {
    // Only the pool phase is stopped: a stop while preparing or saving would drop products.
    if (!stopSent && flags_.poolActive) {
      stop();
      stopSent = true;
    }
    if (whileWaiting) whileWaiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace qm
