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
};

using CopyFetchFactory = std::function<ItemFetch(ProcessState& state, ProgressRows& rows)>;

// Copies the items of `addresses` into the group; `stopAsked` is polled while the run goes and,
// once true, stops it as the stop button answered No would. Writes one line per item and a
// summary to `out`, problems to `err`; returns the exit status.
int copyItems(const CopyOptions& options, const std::string& addresses, const CopyFetchFactory& fetchFactory,
              const std::function<bool()>& stopAsked, std::ostream& out, std::ostream& err);

}  // namespace qm::cli
