#pragma once
// One run directory serves one running program: the window and the command-line tool each hold
// this lock for their whole life, so that a second copy never opens, and at its end overwrites,
// the files the first one is using.
#include <optional>
#include <string>

#include "base/file_failure.h"

namespace qm {

// The lock file kept in the run directory; it stays there, empty, between runs.
inline constexpr const char* kRunDirectoryLockFile = ".quillmark.lock";

class RunDirectoryLock {
 public:
  enum class Outcome {
    Held,           // this process holds the directory until the lock is destroyed
    HeldElsewhere,  // another running program holds it
    Failed,         // the lock file could not be opened or locked; failure() says why
  };

  // Takes the lock without waiting. Nothing in the directory changes except that the lock file
  // is created when missing.
  static RunDirectoryLock acquire(const std::string& runDirectory);

  RunDirectoryLock(RunDirectoryLock&& other) noexcept;
  RunDirectoryLock& operator=(RunDirectoryLock&& other) noexcept;
  RunDirectoryLock(const RunDirectoryLock&) = delete;
  RunDirectoryLock& operator=(const RunDirectoryLock&) = delete;
  ~RunDirectoryLock();

  Outcome outcome() const { return outcome_; }
  bool held() const { return outcome_ == Outcome::Held; }
  // Why the lock failed (its file and the system's reason); nothing unless the outcome is Failed.
  const std::optional<FileFailure>& failure() const { return failure_; }

 private:
  RunDirectoryLock(Outcome outcome, int descriptor, std::optional<FileFailure> failure = std::nullopt)
      : outcome_(outcome), descriptor_(descriptor), failure_(std::move(failure)) {}
  void release();

  Outcome outcome_;
  int descriptor_;
  std::optional<FileFailure> failure_;
};

// What the user is told when another copy runs from the directory.
std::string runDirectoryInUseMessage(const std::string& runDirectory);
// What the user is told when the directory could not be locked at all.
std::string runDirectoryNotLockedMessage(const std::string& runDirectory, const FileFailure& failure);

}  // namespace qm
