#pragma once
// The command-line tool holds the run directory's lock for its whole life, as the window does, so
// that it never writes beside a running window or another copy of itself.
#include <iostream>
#include <optional>
#include <string>

#include "base/app_paths.h"
#include "base/run_directory_lock.h"

namespace qm::cli {

// The held lock, or nothing after telling the user why the directory is not ours. Once it is
// ours, what killed writes left in it is removed.
inline std::optional<RunDirectoryLock> lockRunDirectory(const AppPaths& paths) {
  const std::string& runDirectory = paths.runDirectory;
  RunDirectoryLock lock = RunDirectoryLock::acquire(runDirectory);
  if (lock.held()) {
    paths.removeAbandonedTemporaries();
    return lock;
  }
  std::cerr << "quillmark-cli: "
            << (lock.outcome() == RunDirectoryLock::Outcome::HeldElsewhere
                    ? runDirectoryInUseMessage(runDirectory)
                    : runDirectoryNotLockedMessage(runDirectory, lock.failure()))
            << "\n";
  return std::nullopt;
}

}  // namespace qm::cli
