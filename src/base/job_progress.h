#pragma once
// A long job's counts as its routine reports them and its face shows them.
#include <cstddef>
#include <functional>

namespace qm {

// How far a run has come: items done of all, and how many of those done failed or were skipped.
struct JobProgress {
  std::size_t done = 0;
  std::size_t total = 0;
  std::size_t failed = 0;
  bool operator==(const JobProgress&) const = default;
};

// Where a routine's counts go: a run's report, or nothing for a routine run without a slot.
using ProgressReport = std::function<void(const JobProgress& progress)>;

}  // namespace qm
