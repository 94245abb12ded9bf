#pragma once
// The state the whole process shares, created before the main window and released at exit.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "acquisition/download_run.h"
#include "app/long_jobs.h"
#include "base/app_paths.h"
#include "base/clock.h"
#include "base/error_log.h"
#include "base/ranked_mutex.h"
#include "base/shared_text.h"
#include "export/relocation_address.h"
#include "groups/group_tree.h"
#include "net/endpoints.h"
#include "product/product_store.h"
#include "productlist/product_list.h"
#include "settings/settings_state.h"

namespace qm {

struct ProcessState {
  explicit ProcessState(AppPaths appPaths, std::shared_ptr<const Clock> localClock = std::make_shared<SystemClock>());
  ~ProcessState();
  ProcessState(const ProcessState&) = delete;
  ProcessState& operator=(const ProcessState&) = delete;

  AppPaths paths;
  Endpoints endpoints;
  std::shared_ptr<const Clock> clock;
  // The one database connection, shared by every thread, and the diagnostic file.
  ProductStore productStore{paths.databaseFile};
  ErrorLog errorLog{paths.errorLogFile, clock};

  DownloadRunFlags run;
  WorkerLock workerLock;

  // The groups and the selected group's products.
  GroupTree groupTree;
  ProductList productList{productStore, workerLock};

  SharedText currentGroupKey;
  // Set when the main window's creation begins; tree selections before it are ignored.
  std::atomic<bool> started{false};
  // The pattern engine failed its start probe: the built-in engine serves this run.
  std::atomic<bool> builtInPatternEngine{false};
  // Config.ini's options: the record, Speel and the settings panel's values.
  SettingsState settings{paths.settingsFile, builtInPatternEngine};
  // The current picture-relocation address exported texts carry, asked for once per process.
  RelocationAddress relocationAddress;

  // Last, so that they are destroyed first: their runs are waited for while everything they read
  // still exists.
  LongJobs jobs;
};

}  // namespace qm
