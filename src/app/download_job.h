#pragma once
// The download as the window and the command line run it: one run composed from the process's
// objects and started on the download's slot. A run stopped outside its pool phase may still be
// finishing while a newer one starts; the slot waits for every run before it goes.
#include <functional>
#include <memory>
#include <string>

#include "acquisition/download_run.h"
#include "app/process_state.h"

namespace qm {

// A run into the current group with the settings of the moment, telling `panel`.
std::shared_ptr<DownloadRun> composeDownloadRun(ProcessState& state, DownloadPanel& panel, ItemFetch fetch,
                                                int settleMs = DownloadRunSetup{}.settleMs);

// Sets `downloading` and the caption "停止", then runs `run` over `addressText` on the download's
// slot; the slot's stop reaches the run's own stop, the run's counts the slot's face (the run's
// status line).
JobStart startDownload(ProcessState& state, DownloadPanel& panel, std::shared_ptr<DownloadRun> run,
                       std::string addressText);
// The stop button for the newest run.
void stopDownload(ProcessState& state);
// Stops the newest run giving up what is not stored; returns once every run has ended, calling
// `whileWaiting` meanwhile (the window keeps serving the calls a run waits for).
void stopDownloadAndWait(ProcessState& state, const std::function<void()>& whileWaiting);
// Ends the newest run keeping what it fetched: its pool is stopped once it runs (the run's save
// question must then be answered Yes), a save underway is left to finish; returns once every run
// has ended, calling `whileWaiting` meanwhile.
void finishDownloadKeepingFetched(ProcessState& state, const std::function<void()>& whileWaiting);

}  // namespace qm
