#include "acquisition/download_run.h"

#include <chrono>
#include <thread>

#include "acquisition/product_saving.h"
#include "base/thread_pool.h"

namespace qm {

namespace download_text {
std::string downloadingStatus(std::size_t itemCount, int threadCount) {
  return "当前状态:正在下载商品属性,共 " + std::to_string(itemCount) + "件商品,当前线程数:" + std::to_string(threadCount) + ".";
}
}  // namespace download_text

namespace {
constexpr int kIdleTimeoutMs = 10000;
constexpr std::size_t kWorkerStackBytes = 1048576;
// Once every item is done the loop only waits for the last worker to rejoin the idle ones.
constexpr int kLastWorkerPollMs = 5;
}  // namespace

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
  std::vector<ItemOutcome> outcomes;
  std::size_t remaining = 0;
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
    outcomes[index].row = row;
    place.panel.appendRow(std::to_string(row + 1), entry.shownAddress, download_text::kReady);
  }
  ProductRecord record = fetch(entry.workingAddress, row);
  {
    std::lock_guard guard(place.workerLock);
    if (ThreadPool::currentPoolReleased()) return;
    place.panel.setRowIcon(row);
  }
  if (setup.saveAtOnce) {
    const bool stored = storeProduct(place.store, place.log, record, setup.groupKey);
    std::lock_guard guard(place.workerLock);
    outcomes[index].stored = stored;
    if (ThreadPool::currentPoolReleased()) return;
    place.panel.setRowStatus(row, stored ? download_text::kSaved : download_text::kSaveFailed);
  } else {
    std::lock_guard guard(place.workerLock);
    if (ThreadPool::currentPoolReleased()) return;
    fetched[index] = std::move(record);
  }
  {
    std::lock_guard guard(place.workerLock);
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

void DownloadRun::run(const std::string& addressText) {
  DownloadPanel& panel = place_.panel;
  place_.flags.poolActive = false;
  if (!tell([&] {
        panel.clearMessages();
        panel.clearRows();
      }))
    return;
  shared_->entries = buildItemList(addressText, setup_.itemListFile);
  const std::size_t itemCount = shared_->entries.size();
  {
    std::lock_guard guard(place_.workerLock);
    shared_->outcomes.clear();
    for (const ItemEntry& entry : shared_->entries) shared_->outcomes.push_back({entry, -1, std::nullopt});
  }
  if (itemCount == 0) {
    if (tell([&] {
          panel.setStatusLine(download_text::kNoItems);
          panel.setStartCaption(download_text::kStart);
        }))
      place_.flags.downloading = false;
    return;
  }
  if (!fetchAll(itemCount)) return;
  saveAndFinish();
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
  // Workers still busy after the wait are left to finish on their own; the run goes on without them.
  if (!place_.flags.stopRequested) {
    (void)pool->destroy(setup_.stopWaitMs);
    return true;
  }
  panel.setStatusLine(download_text::kStoppingPool);
  (void)pool->destroy(setup_.stopWaitMs);
  place_.flags.stopRequested = false;
  panel.setStartCaption(download_text::kStart);
  if (panel.askSaveFetched()) return true;
  panel.hidePanel();
  panel.setStartCaption(download_text::kStart);
  place_.flags.downloading = false;
  return false;
}

void DownloadRun::watch(std::size_t itemCount, const ThreadPool& pool) {
  for (;;) {
    if (place_.flags.stopRequested) return;
    std::size_t remaining;
    {
      std::lock_guard guard(place_.workerLock);
      remaining = shared_->remaining;
    }
    if (remaining == 0 && pool.idleCount() == pool.threadCount()) return;
    place_.panel.setStatusLine(download_text::downloadingStatus(itemCount, pool.threadCount()));
    std::unique_lock lock(shared_->wakeMutex);
    const int waitMs = remaining == 0 ? kLastWorkerPollMs : setup_.pollMs;
    shared_->wake.wait_for(lock, std::chrono::milliseconds(waitMs), [&] {
      if (place_.flags.stopRequested) return true;
      std::lock_guard guard(place_.workerLock);
      return shared_->remaining != remaining;
    });
  }
}

// Stores what is left to store, shows the group's products and closes the panel. False when a
// stop ended the run at a safe point on the way.
bool DownloadRun::saveAndFinish() {
  DownloadPanel& panel = place_.panel;
  if (!tell([&] { panel.setStatusLine(download_text::kSavingStarts); })) return false;
  if (!setup_.saveAtOnce) {
    std::vector<ProductRecord> records;
    {
      std::lock_guard guard(place_.workerLock);
      records = shared_->fetched;
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (cancelled()) return false;
      const bool stored = storeProduct(place_.store, place_.log, records[i], setup_.groupKey);
      std::lock_guard guard(place_.workerLock);
      shared_->outcomes[i].stored = stored;
    }
  }
  if (!tell([&] { panel.setStatusLine(download_text::kSavingDone); })) return false;
  if (cancelled()) return false;
  place_.productList.fill(ProductFilter{setup_.groupKey});
  std::this_thread::sleep_for(std::chrono::milliseconds(setup_.settleMs));
  return tell([&] {
    panel.clearRows();
    panel.hidePanel();
    panel.clearMessages();
    panel.setStartCaption(download_text::kStart);
    place_.flags.downloading = false;
  });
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

std::vector<ItemOutcome> DownloadRun::outcomes() const {
  std::lock_guard guard(place_.workerLock);
  return shared_->outcomes;
}

void PoolGuardedRows::setRowStatus(int row, const std::string& status) {
  if (!ThreadPool::currentPoolReleased()) rows_.setRowStatus(row, status);
}

}  // namespace qm
