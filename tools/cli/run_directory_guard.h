#pragma once
// The command-line tool holds the run directory's lock for its whole life, as the window does, so
// that it never writes beside a running window or another copy of itself.
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "base/app_paths.h"
#include "base/run_directory_choice.h"
#include "base/run_directory_lock.h"

namespace qm::cli {

// The run directory for a command given `flag` (its --run-dir value, empty when not given), made
// when it is the user's data folder; nothing after telling the user why there is none.
inline std::optional<std::string> chosenRunDirectory(const std::string& flag) {
  const RunDirectoryChoice choice = chooseRunDirectory(runDirectoryInputsOfThisProcess(flag));
  if (const std::string problem = prepareRunDirectory(choice); !problem.empty()) {
    std::cerr << "quillmark-cli: " << problem << "\n";
    return std::nullopt;
  }
  return choice.directory;
}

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
                    : runDirectoryNotLockedMessage(runDirectory, *lock.failure()))
            << "\n";
  return std::nullopt;
}

// A run directory this process holds for its whole life.
struct HeldRunDirectory {
  AppPaths paths;
  RunDirectoryLock lock;
};

// The preamble of every command: the run directory `flag` chooses, refused when `acceptable`
// (given) says so before the lock is taken, then held. Nothing after the user was told why not.
inline std::optional<HeldRunDirectory> holdRunDirectory(const std::string& flag,
                                                        const std::function<bool(const AppPaths&)>& acceptable = {}) {
  const std::optional<std::string> runDirectory = chosenRunDirectory(flag);
  if (!runDirectory) return std::nullopt;
  AppPaths paths = AppPaths::fromRunDirectory(*runDirectory);
  if (acceptable && !acceptable(paths)) return std::nullopt;
  std::optional<RunDirectoryLock> lock = lockRunDirectory(paths);
  if (!lock) return std::nullopt;
  return HeldRunDirectory{std::move(paths), std::move(*lock)};
}

}  // namespace qm::cli
