/*
 * Runs one job on a slot of its own and blocks until it ends, with a progress line when standard
 * error is a terminal.
 */
#include "console_job.h"

#include <unistd.h>

#include <iostream>

#include "base/progress_throttle.h"
#include "base/run_counts.h"

namespace qm::cli {

JobSlot::Face consoleProgressFace(std::ostream& err, bool terminal) {
  if (!terminal) return {};
  return throttledFace([&err](const JobProgress& progress) {
    // A total of 0 counts as finished, so the line still gets its newline.
    const bool last = progress.done >= progress.total;
    err << "\r" << progressLine(progress.done, progress.total, progress.failed) << (last ? "\n" : "") << std::flush;
  });
}

bool runConsoleJob(LongJob job, JobSlot::Routine routine, std::ostream& err) {
  LongJobs jobs;
  JobSlot& slot = jobs.slot(job);
  // Another stream gets no progress, even when standard error is a terminal.
  const bool terminal = &err == &std::cerr && isatty(STDERR_FILENO) == 1;
  if (slot.start(std::move(routine), consoleProgressFace(err, terminal)) != JobStart::Started) {
    err << "quillmark-cli: 无法启动" << longJobRow(job).idleCaption << ": 系统不能创建新的线程\n";
    return false;
  }
  slot.waitForRuns({});
  return true;
}

}  // namespace qm::cli
