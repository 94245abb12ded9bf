#pragma once
// A long job of a command, run on its slot of the command's own long jobs as the window runs it,
// its counts shown by the console's face.
#include <ostream>

#include "app/long_jobs.h"

namespace qm::cli {

// The console's face of a job's counts: on a terminal one line, "已完成 N / M", rewritten in place
// at most ten times a second and ended once all are done; nothing when `terminal` is false (a
// script reads only the outcome).
JobSlot::Face consoleProgressFace(std::ostream& err, bool terminal);

// Runs `routine` as `job` with the console's face on standard error and returns once it has
// ended. False, the reason told on `err`, when the system could not create its thread.
bool runConsoleJob(LongJob job, JobSlot::Routine routine, std::ostream& err);

}  // namespace qm::cli
