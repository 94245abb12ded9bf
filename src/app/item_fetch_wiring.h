#pragma once
// The item fetch of a download run, made from the process's own objects; the window and the
// command line use the same one.
#include "acquisition/download_run.h"
#include "app/process_state.h"
#include "base/progress_rows.h"

namespace qm {

// A fetch reporting to `rows` (the run's progress list, guarded against late pool workers).
ItemFetch makeItemFetch(ProcessState& state, ProgressRows& rows);

}  // namespace qm
