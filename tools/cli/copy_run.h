#pragma once
// The copy itself, apart from argument parsing and the terminal, so that it can be tested.
#include <functional>
#include <ostream>
#include <string>

#include "acquisition/download_run.h"
#include "app/process_state.h"

namespace qm::cli {

inline constexpr int kCopyAllStored = 0;
inline constexpr int kCopySomeFailed = 1;
inline constexpr int kCopySetupError = 2;

struct CopyOptions {
  std::string runDirectory;
  std::string groupKey = "默认分组";
  std::string addressFile;  // empty: standard input
  std::string failedFile;   // when set, the failed and skipped addresses are written there
};

using CopyFetchFactory = std::function<ItemFetch(ProcessState& state, ProgressRows& rows)>;

// Copies the items of `addresses` into the group. `interrupts` (how many times the user has
// interrupted) is polled while the run goes: the first interrupt stops the run and keeps what was
// fetched, as the stop button answered Yes; a second one before the end discards what is not yet
// stored. Writes one line per item, one per skipped line and a summary last to `out`, problems
// to `err`; returns the exit status: 0 when nothing failed or was skipped (duplicates count as
// success), 1 otherwise, 2 for a set-up error.
int copyItems(const CopyOptions& options, const std::string& addresses, const CopyFetchFactory& fetchFactory,
              const std::function<int()>& interrupts, std::ostream& out, std::ostream& err);

}  // namespace qm::cli
