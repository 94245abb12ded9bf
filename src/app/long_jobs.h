#pragma once
// The process's long jobs, one row each: the captions of the button that starts and stops it,
// what it keeps from starting while it runs and how it says so, and the question the window asks
// when it is closed while the job runs. Each job runs in a slot of its own.
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "base/caption_button.h"
#include "base/desktop.h"
#include "base/job_slot.h"

namespace qm {

// In the order the window asks about them when it closes.
enum class LongJob { Download, Export, AttributePass, Import, ListingCheck };
inline constexpr std::size_t kLongJobCount = 5;

// The commands a running job may refuse, with the words its refusal ends in.
enum class GuardedCommand : unsigned { DeleteProducts = 1, DeleteGroup = 2, ClearAll = 4, Import = 8, Download = 16 };
inline constexpr GuardedCommand kGuardedCommands[] = {GuardedCommand::DeleteProducts, GuardedCommand::DeleteGroup,
                                                      GuardedCommand::ClearAll, GuardedCommand::Import,
                                                      GuardedCommand::Download};
const char* guardedCommandWords(GuardedCommand command);

constexpr unsigned operator|(GuardedCommand a, GuardedCommand b) { return unsigned(a) | unsigned(b); }
constexpr unsigned operator|(unsigned a, GuardedCommand b) { return a | unsigned(b); }

// How the window's close asks about a running job.
enum class CloseAnswers {
  StopOrStay,        // Yes: stop it and close; No: stay open
  KeepDropOrStay,    // Yes: keep what it fetched; No: drop it; Cancel: stay open
};

struct LongJobRow {
  LongJob job;
  const char* idleCaption;     // its start button while it does not run
  const char* runningCaption;  // its start button while it runs: a click stops it
  bool writesDatabase;
  bool writesPictures;         // the run directory's picture and media folders
  unsigned blocks;             // the GuardedCommands refused while it runs
  const char* refusalLead;     // the refusal: this and the command's words
  const char* againRefusal;    // the refusal of the same job started again, when it blocks itself
  const char* closeQuestion;
  CloseAnswers closeAnswers;
};

const std::array<LongJobRow, kLongJobCount>& longJobTable();
const LongJobRow& longJobRow(LongJob job);
// What the seller is told when `command` is asked for while `running` runs and blocks it.
std::string jobRefusal(LongJob running, GuardedCommand command);

// The slots of the jobs, kept by the process.
class LongJobs {
 public:
  JobSlot& slot(LongJob job) { return slots_[static_cast<std::size_t>(job)]; }
  const JobSlot& slot(LongJob job) const { return slots_[static_cast<std::size_t>(job)]; }
  bool running(LongJob job) const { return slot(job).running(); }
  // The first running job, in the table's order, that refuses `command`.
  std::optional<LongJob> blocking(GuardedCommand command) const;
  // Its refusal, or nothing when `command` may run now.
  std::optional<std::string> refusal(GuardedCommand command) const;
  // True while a job that writes the picture folders runs: files of deleted products stay.
  bool picturesBeingWritten() const;

 private:
  std::array<JobSlot, kLongJobCount> slots_;
};

// A job's start button: with its idle caption it starts `routine` on the job's slot and shows
// the running caption; with any other it asks the run to stop and shows the idle caption at once.
// A run stopped, or overtaken by a newer one, leaves the caption alone. The run's counts go to `face`.
JobStart clickStartStop(LongJobs& jobs, LongJob job, CaptionButton& button, JobSlot::Routine routine,
                        JobSlot::Face face = {});

// What the window's close does with the running jobs.
struct JobSettling {
  // Ends the download: keeping what it fetched, or dropping what is not stored.
  std::function<void(bool keepFetched)> endDownload;
  // Served while a stopped job winds down (it may wait for a call of the closing thread).
  std::function<void()> whileWaiting;
};

// Asks each running job's close question in the table's order and winds it down as answered.
// False when the seller chose to stay after all.
bool settleLongJobs(LongJobs& jobs, Desktop& desktop, const JobSettling& settling);

}  // namespace qm
