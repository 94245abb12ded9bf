#include "acquisition/download_run.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "product/product_saving.h"
#include "base/progress_throttle.h"
#include "base/thread_pool.h"

namespace qm {

namespace download_text {
std::string downloadingStatus(std::size_t done, std::size_t itemCount, std::size_t failed, int threadCount,
                              const std::string& groupKey) {
  return "当前状态:" + progressLine(done, itemCount, failed) + "; 正在下载商品属性,共 " + std::to_string(itemCount) +
         "件商品,当前线程数:" + std::to_string(threadCount) + ". 保存到分组:" + groupKey;
}
}  // namespace download_text

namespace {
constexpr int kIdleTimeoutMs = 10000;
constexpr std::size_t kWorkerStackBytes = 1048576;
// Once every item is done the loop only waits for the last worker to rejoin the idle ones.
constexpr int kLastWorkerPollMs = 5;

// What storing an item's record makes of its outcome: pictures that are missing stay told.
ItemOutcome afterStore(const ItemOutcome& fetched, const SaveResult& saved) {
  if (!saved) return {ItemFate::SaveRefused, {}, {}, saved.failure};
  if (fetched.fate == ItemFate::PicturesMissing) return fetched;
  ItemOutcome stored = fetched;  // the notes stay told
  stored.fate = ItemFate::Stored;
  return stored;
}

bool isStored(ItemFate fate) { return fate == ItemFate::Stored || fate == ItemFate::PicturesMissing; }

// What names the files of a fetched product of the run.
ProductFiles filesOf(const ProductRecord& record, const std::string& groupKey) {
  return {groupKey, record[Slot::picture], record[Slot::title]};
}
}  // namespace

StopCheck fetchStopFor(const DownloadRunFlags& flags) {
  return [&flags] { return flags.abandonFetches.load() || ThreadPool::currentPoolReleased(); };
}

// What the pool workers share with the run. Workers hold it, so a worker outliving a stop never
// touches a freed run.
struct DownloadRun::Shared {
  Shared(DownloadRunPlace p, DownloadRunSetup s, ItemFetch f) : place(p), setup(std::move(s)), fetch(std::move(f)) {}

  DownloadRunPlace place;
  const DownloadRunSetup setup;
  const ItemFetch fetch;
  std::vector<ItemEntry> entries;  // set before the pool starts, then only read
  // Guarded by place.workerLock:
  std::vector<ProductRecord> fetched;
  RunSummary summary;
  // The files of products the run fetched but does not keep. They go when the run ends, not at
  // once: another product of the run, stored later, may name the same picture.
  std::vector<ProductFiles> leftBehind;
  std::size_t remaining = 0;
  std::size_t failed = 0;  // items ended as failures so far
  int rowsAppended = 0;
  // Wakes the watch loop when an item ends or a stop arrives.
  std::mutex wakeMutex;
  std::condition_variable wake;

  void nudge() {
    std::lock_guard guard(wakeMutex);
    wake.notify_all();
  }
  void work(std::intptr_t itemNumber);
};

void DownloadRun::Shared::work(std::intptr_t itemNumber) {
  if (place.flags.stopRequested) return;
  const std::size_t index = static_cast<std::size_t>(itemNumber - 1);
  const ItemEntry& entry = entries[index];
  int row;
  {
    std::lock_guard guard(place.workerLock);
    if (ThreadPool::currentPoolReleased()) return;
    row = rowsAppended++;
    summary.items[index].row = row;
    place.panel.appendRow(std::to_string(row + 1), entry.shownAddress, download_text::kReady);
  }
  FetchedItem item = fetch(entry.workingAddress, row);
  {
    std::lock_guard guard(place.workerLock);
    if (ThreadPool::currentPoolReleased()) return;
    place.panel.setRowIcon(row);
  }
  // A worker the run stopped waiting for stores nothing: the run has told the seller it stopped.
  if (awaitsStore(item) && setup.saveAtOnce && !ThreadPool::currentPoolReleased()) {
    const SaveResult saved = storeProduct(place.store, place.log, item.record, setup.groupKey);
    item.outcome = afterStore(item.outcome, saved);
    if (!saved) {
      std::lock_guard guard(place.workerLock);
      leftBehind.push_back(filesOf(item.record, setup.groupKey));
    }
    item.record = ProductRecord();
  }
  {
    std::lock_guard guard(place.workerLock);
    // A worker that outlived the stop's wait changes nothing the run has moved past (its fetch
    // sees the stop and ends as Stopped, so it stores nothing at once either).
    if (!ThreadPool::currentPoolReleased()) {
      summary.items[index].outcome = item.outcome;
      if (isFailure(item.outcome)) ++failed;
      place.panel.showRowOutcome(row, item.outcome);
      if (awaitsStore(item)) fetched[index] = std::move(item.record);
    }
    --remaining;
  }
  nudge();
}

DownloadRun::DownloadRun(DownloadRunPlace place, DownloadRunSetup setup, ItemFetch fetch)
    : place_(place), setup_(setup), shared_(std::make_shared<Shared>(place, std::move(setup), std::move(fetch))) {}

DownloadRun::~DownloadRun() = default;

bool DownloadRun::cancelled() const {
  std::lock_guard guard(phaseMutex_);
  return cancelled_;
}

bool DownloadRun::tell(const std::function<void()>& write) {
  std::lock_guard guard(phaseMutex_);
  if (cancelled_) return false;
  write();
  return true;
}

void DownloadRun::showProgress(const JobProgress& progress) const {
  place_.panel.setStatusLine(
      download_text::downloadingStatus(progress.done, progress.total, progress.failed, poolThreads_.load(), setup_.groupKey));
}

void DownloadRun::run(const std::string& addressText, ProgressReport report) {
  report_ = report ? std::move(report) : [this](const JobProgress& progress) { showProgress(progress); };
  DownloadPanel& panel = place_.panel;
  place_.flags.poolActive = false;
  if (!tell([&] {
        panel.clearMessages();
        panel.clearRows();
      }))
    return;
  std::vector<SetAsideLine> setAside;
  shared_->entries = buildItemList(addressText, setup_.taiwanItemHost, setup_.itemListFile, &setAside);
  const std::size_t itemCount = shared_->entries.size();
  {
    std::lock_guard guard(place_.workerLock);
    shared_->summary = RunSummary{setup_.groupKey, {}, std::move(setAside), RunEnding::Completed};
    for (const ItemEntry& entry : shared_->entries) shared_->summary.items.push_back({entry, -1, {}});
  }
  if (itemCount == 0) {
    if (tell([&] {
          panel.setStatusLine(download_text::kNoItems);
          panel.setStartCaption(download_text::kStart);
          if (!summary().setAside.empty()) panel.showSummary(summary());
        }))
      place_.flags.downloading = false;
    return;
  }
  // A stop outside the pool phase ends the run at a safe point; the entries it left are told so.
  const bool finished = fetchAll(itemCount) && saveAndFinish();
  if (!finished && cancelled()) settleUnfinished(false, false);
  removeFilesLeftBehind();
}

// The pool phase. False when the run ends here (a stop answered No, or a stop before the pool).
bool DownloadRun::fetchAll(std::size_t itemCount) {
  DownloadPanel& panel = place_.panel;
  std::shared_ptr<Shared> shared = shared_;
  std::unique_ptr<ThreadPool> pool;
  {
    std::lock_guard guard(phaseMutex_);  // the last safe point before the pool
    if (cancelled_) return false;
    pool = ThreadPool::create(setup_.threads, setup_.threads, [shared](std::intptr_t item) { shared->work(item); },
                              kIdleTimeoutMs, kWorkerStackBytes);
    if (!pool) {
      place_.log.append("下载线程无法启动");
      panel.setStartCaption(download_text::kStart);
      place_.flags.downloading = false;
      return false;
    }
    place_.flags.poolActive = true;
    place_.flags.stopRequested = false;
    place_.flags.abandonFetches = false;
  }
  {
    std::lock_guard guard(place_.workerLock);
    shared->fetched.assign(itemCount, ProductRecord{});
    shared->remaining = itemCount;
  }
  // The pool was just made and is destroyed only below, so every number is taken.
  for (std::size_t i = 1; i <= itemCount; ++i) (void)pool->queue(static_cast<std::intptr_t>(i));
  watch(itemCount, *pool);
  {
    std::lock_guard guard(phaseMutex_);
    place_.flags.poolActive = false;
  }
  // Workers still busy after the wait are told to abandon their item; the run goes on without them.
  if (!place_.flags.stopRequested) {
    (void)pool->destroy(setup_.stopWaitMs);
    place_.flags.abandonFetches = true;
    return true;
  }
  panel.setStatusLine(download_text::kStoppingPool);
  (void)pool->destroy(setup_.stopWaitMs);
  place_.flags.abandonFetches = true;
  place_.flags.stopRequested = false;
  panel.setStartCaption(download_text::kStart);
  const bool keep = panel.askSaveFetched();
  settleUnfinished(keep, true);
  if (keep) return true;
  panel.setStatusLine(download_text::kFetchedDiscarded);
  panel.setStartCaption(download_text::kStart);
  panel.showSummary(summary());
  place_.flags.downloading = false;
  return false;
}

void DownloadRun::settleUnfinished(bool keptFetched, bool tellRows) {
  std::lock_guard guard(place_.workerLock);
  RunSummary& summary = shared_->summary;
  summary.ending = keptFetched ? RunEnding::StoppedKept : RunEnding::StoppedDiscarded;
  for (std::size_t i = 0; i < summary.items.size(); ++i) {
    ItemReport& item = summary.items[i];
    const ItemFate before = item.outcome.fate;
    if (item.row < 0) {
      item.outcome.fate = ItemFate::NotBegun;
    } else if (item.outcome.fate == ItemFate::Pending) {
      item.outcome.fate = ItemFate::Stopped;  // still running when the wait for the workers ended
    } else if (!keptFetched && i < shared_->fetched.size() && !(shared_->fetched[i] == ProductRecord())) {
      item.outcome = {ItemFate::Discarded};
      shared_->leftBehind.push_back(filesOf(shared_->fetched[i], setup_.groupKey));
      shared_->fetched[i] = ProductRecord();
    }
    if (tellRows && item.row >= 0 && item.outcome.fate != before) place_.panel.showRowOutcome(item.row, item.outcome);
  }
}

void DownloadRun::removeFilesLeftBehind() {
  std::vector<ProductFiles> files;
  {
    std::lock_guard guard(place_.workerLock);
    files = std::move(shared_->leftBehind);
    shared_->leftBehind.clear();
  }
  removeFilesOfGoneProducts(place_.store, setup_.paths, files);  // the store's lock comes before WorkerLock
}

void DownloadRun::watch(std::size_t itemCount, const ThreadPool& pool) {
  ProgressThrottle throttle;
  std::optional<JobProgress> shown;
  for (;;) {
    if (place_.flags.stopRequested) return;
    std::size_t remaining, failed;
    {
      std::lock_guard guard(place_.workerLock);
      remaining = shared_->remaining;
      failed = shared_->failed;
    }
    if (remaining == 0 && pool.idleCount() == pool.threadCount()) return;
    // Once every item is done the save's own lines follow at once.
    poolThreads_ = pool.threadCount();
    const std::optional<JobProgress> status =
        remaining == 0 ? shown : std::optional<JobProgress>(JobProgress{itemCount - remaining, itemCount, failed});
    const bool behind = status != shown;
    if (behind && throttle.due()) {
      report_(*status);
      shown = status;
    }
    std::unique_lock lock(shared_->wakeMutex);
    // An update held back by the throttle shows as soon as it may.
    const auto waitMs = remaining == 0 ? std::chrono::milliseconds(kLastWorkerPollMs)
                        : status != shown ? std::max(throttle.wait(), std::chrono::milliseconds(1))
                                          : std::chrono::milliseconds(setup_.pollMs);
    shared_->wake.wait_for(lock, waitMs, [&] {
      if (place_.flags.stopRequested) return true;
      std::lock_guard guard(place_.workerLock);
      return shared_->remaining != remaining;
    });
  }
}

// Stores what is left to store, shows the group's products and the run's summary. False when a
// stop ended the run at a safe point on the way.
bool DownloadRun::saveAndFinish() {
  DownloadPanel& panel = place_.panel;
  if (!tell([&] { panel.setStatusLine(download_text::kSavingStarts); })) return false;
  if (!setup_.saveAtOnce && !saveFetched()) return false;
  const RunSummary done = summary();
  const bool anyStored =
      std::any_of(done.items.begin(), done.items.end(), [](const ItemReport& item) { return isStored(item.outcome.fate); });
  if (!tell([&] { panel.setStatusLine(anyStored ? download_text::kSavingDone : download_text::kNothingSaved); }))
    return false;
  if (cancelled()) return false;
  place_.productList.fill(ProductFilter{setup_.groupKey});
  std::this_thread::sleep_for(std::chrono::milliseconds(setup_.settleMs));
  return tell([&] {
    panel.setStartCaption(download_text::kStart);
    panel.showSummary(summary());
    place_.flags.downloading = false;
  });
}

// The end-of-run save, product by product. False when a stop ended it between two products; what
// was not stored by then is discarded.
bool DownloadRun::saveFetched() {
  std::vector<ProductRecord> records;
  {
    std::lock_guard guard(place_.workerLock);
    records = std::move(shared_->fetched);
    shared_->fetched.clear();
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i] == ProductRecord()) continue;  // nothing fetched for this entry
    if (cancelled()) {
      std::lock_guard guard(place_.workerLock);
      for (std::size_t j = i; j < records.size(); ++j) {
        if (records[j] == ProductRecord()) continue;
        shared_->summary.items[j].outcome = {ItemFate::Discarded};
        shared_->leftBehind.push_back(filesOf(records[j], setup_.groupKey));
      }
      shared_->summary.ending = RunEnding::StoppedDiscarded;
      return false;
    }
    const SaveResult saved = storeProduct(place_.store, place_.log, records[i], setup_.groupKey);
    ItemOutcome outcome;
    int row;
    {
      std::lock_guard guard(place_.workerLock);
      if (!saved) shared_->leftBehind.push_back(filesOf(records[i], setup_.groupKey));
      outcome = afterStore(shared_->summary.items[i].outcome, saved);
      shared_->summary.items[i].outcome = outcome;
      row = shared_->summary.items[i].row;
    }
    if (row >= 0) (void)tell([&] { place_.panel.showRowOutcome(row, outcome); });
  }
  return true;
}

void DownloadRun::stop() {
  std::lock_guard guard(phaseMutex_);
  DownloadPanel& panel = place_.panel;
  panel.setStatusLine(download_text::kStoppingThreads);
  if (place_.flags.poolActive) {
    place_.flags.stopRequested = true;
    shared_->nudge();
  } else if (!cancelled_) {
    cancelled_ = true;
    panel.setStartCaption(download_text::kStart);
    panel.setStatusLine(download_text::kUserStopped);
  }
  place_.flags.downloading = false;
}

RunSummary DownloadRun::summary() const {
  std::lock_guard guard(place_.workerLock);
  return shared_->summary;
}

void PoolGuardedRows::setRowStatus(int row, const std::string& status) {
  if (!ThreadPool::currentPoolReleased()) rows_.setRowStatus(row, status);
}

}  // namespace qm
