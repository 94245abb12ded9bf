#include "base/run_directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

namespace qm {

RunDirectoryLock RunDirectoryLock::acquire(const std::string& runDirectory) {
  const std::string path = (std::filesystem::path(runDirectory) / kRunDirectoryLockFile).string();
  // Not inherited: a browser or helper the program starts must not keep the directory locked.
  // Never through a symbolic link (a dangling one would create a file where it points), and only
  // a regular file: a pipe in its place must not hold the start.
  const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (descriptor < 0) return RunDirectoryLock(Outcome::Failed, -1, FileFailure{FileFailure::Action::Write, path, errno});
  struct stat status{};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return RunDirectoryLock(Outcome::Failed, -1, FileFailure{FileFailure::Action::Write, path, ENODEV});
  }
  if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return RunDirectoryLock(Outcome::Held, descriptor);
  const int reason = errno;
  ::close(descriptor);
  if (reason == EWOULDBLOCK) return RunDirectoryLock(Outcome::HeldElsewhere, -1);
  return RunDirectoryLock(Outcome::Failed, -1, FileFailure{FileFailure::Action::Lock, path, reason});
}

RunDirectoryLock::RunDirectoryLock(RunDirectoryLock&& other) noexcept
    : outcome_(other.outcome_),
      descriptor_(std::exchange(other.descriptor_, -1)),
      failure_(std::move(other.failure_)) {}

RunDirectoryLock& RunDirectoryLock::operator=(RunDirectoryLock&& other) noexcept {
  if (this != &other) {
    release();
    outcome_ = other.outcome_;
    descriptor_ = std::exchange(other.descriptor_, -1);
    failure_ = std::move(other.failure_);
  }
  return *this;
}

RunDirectoryLock::~RunDirectoryLock() { release(); }

// Closing the file ends the lock; the file itself stays, so that no second copy can take a lock
// on a file that is about to be removed.
void RunDirectoryLock::release() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

std::string runDirectoryInUseMessage(const std::string& runDirectory) {
  return "程序已经在这个文件夹中运行:\n" + runDirectory +
         "\n\n同一个文件夹中的数据只能由一个程序使用, 请使用已经打开的程序窗口.";
}

std::string runDirectoryNotLockedMessage(const std::string& runDirectory, const FileFailure& failure) {
  return "无法锁定程序所在的文件夹:\n" + runDirectory + "\n" + describeFileFailure(failure) +
         "\n\n为了不让两个程序同时修改同一份数据, 程序没有启动.";
}

}  // namespace qm
