#pragma once
// One download run: the typed addresses become item entries, a pool of `Thread` workers fetches
// them, each with a row in the progress list, and the products are stored in the group that was
// current when the run started, at once (OnSaveData) or all at the end. A stop is a request the
// run honours at its safe points; products already stored stay.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "acquisition/download_panel.h"
#include "acquisition/item_list.h"
#include "acquisition/item_outcome.h"
#include "acquisition/run_summary.h"
#include "base/error_log.h"
#include "base/job_progress.h"
#include "base/ranked_mutex.h"
#include "base/stop_check.h"
#include "net/http_request.h"
#include "product/product_record.h"
#include "product/product_store.h"
#include "productlist/product_files.h"
#include "productlist/product_list.h"

namespace qm {

// The process-wide flags of the download run.
struct DownloadRunFlags {
  std::atomic<bool> downloading{false};    // a run is in progress; group selection is ignored
  std::atomic<bool> poolActive{false};     // the run waits on its pool workers
  std::atomic<bool> stopRequested{false};  // asks the run to wind its pool down
  // Asks the items being fetched to end now, their transfers included: set once the run stops
  // waiting for its workers, or when the seller gives up what is not yet stored.
  std::atomic<bool> abandonFetches{false};
};

// When an item being fetched ends early: a stop lets it finish (bounded by its deadlines); only
// abandoning the fetches, or a pool the run stopped waiting for, ends it.
StopCheck fetchStopFor(const DownloadRunFlags& flags);

// Fetches one item for the 0-based progress row `row`: the record and what became of the item.
using ItemFetch = std::function<FetchedItem(const std::string& address, int row)>;

// The process's objects a run works on.
struct DownloadRunPlace {
  DownloadPanel& panel;
  WorkerLock& workerLock;
  ProductStore& store;
  ErrorLog& log;
  ProductList& productList;
  DownloadRunFlags& flags;
};

struct DownloadRunSetup {
  int threads = 5;          // Thread
  bool saveAtOnce = false;  // OnSaveData
  std::string groupKey;     // the group current when the run started
  std::string itemListFile;
  std::string taiwanItemHost;  // the endpoints' Taiwan item host, for the items' ids
  // Where the pictures and media of products the run does not keep are removed from; with no run
  // directory they stay.
  AppPaths paths;
  int pollMs = 1000;        // the watch loop's period
  int settleMs = 500;       // pause after the list is reloaded
  int stopWaitMs = kAnswerDeadlineMs;  // how long a stop waits for busy workers: AnswerTimeOut
};

class DownloadRun {
 public:
  DownloadRun(DownloadRunPlace place, DownloadRunSetup setup, ItemFetch fetch);
  DownloadRun(const DownloadRun&) = delete;
  DownloadRun& operator=(const DownloadRun&) = delete;
  ~DownloadRun();

  // The run itself, on its own thread, over the text of the address box. The pool phase's counts
  // go to `report` (through the download's slot to its face, showProgress); without one straight
  // to showProgress.
  void run(const std::string& addressText, ProgressReport report = {});
  // The panel's status line for the pool phase's counts, with the pool's threads and the group.
  void showProgress(const JobProgress& progress) const;
  // The stop button: in the pool phase the run winds its pool down and asks whether to keep what
  // was fetched; otherwise it ends at its next safe point without touching the panel again.
  void stop();

  // Every entry with its outcome so far, the skipped lines and how the run ended; complete once
  // run() has returned.
  RunSummary summary() const;

 private:
  struct Shared;
  bool fetchAll(std::size_t itemCount);
  void watch(std::size_t itemCount, const class ThreadPool& pool);
  bool saveAndFinish();
  bool saveFetched();
  // The outcomes the run's end gives the entries a stop left behind; with `tellRows` their rows
  // show them.
  void settleUnfinished(bool keptFetched, bool tellRows);
  // Removes the files of the products the run does not keep, unless a stored product names them.
  void removeFilesLeftBehind();
  // Runs a panel write unless the run was told to stop outside its pool phase. False once told.
  bool tell(const std::function<void()>& write);
  bool cancelled() const;

  DownloadRunPlace place_;
  DownloadRunSetup setup_;
  std::shared_ptr<Shared> shared_;
  mutable std::recursive_mutex phaseMutex_;  // stop() against the run's phase changes and writes
  bool cancelled_ = false;                   // guarded by phaseMutex_
  ProgressReport report_;                    // set as run() starts, on the run's thread
  std::atomic<int> poolThreads_{0};          // the pool's threads, for the status line
};

// Progress rows that stop passing writes on once the calling worker's pool has been released:
// a worker outliving a stop changes nothing the run has moved past.
class PoolGuardedRows : public ProgressRows {
 public:
  explicit PoolGuardedRows(ProgressRows& rows) : rows_(rows) {}
  void setRowStatus(int row, const std::string& status) override;

 private:
  ProgressRows& rows_;
};

}  // namespace qm
