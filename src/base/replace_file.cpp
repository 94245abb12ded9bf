#include "base/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "base/temporary_files.h"

namespace qm {
namespace {

// Writes all of `bytes`; the error number on failure, else 0.
int writeAll(int file, std::string_view bytes) {
  for (std::size_t written = 0; written < bytes.size();) {
    const ssize_t step = ::write(file, bytes.data() + written, bytes.size() - written);
    if (step < 0 && errno != EINTR) return errno;
    if (step > 0) written += static_cast<std::size_t>(step);
  }
  return 0;
}

// Makes a rename inside `folder` survive a crash; the error number on failure, else 0.
int syncFolder(const std::string& folder) {
  const int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return errno;
  const int error = ::fsync(handle) != 0 ? errno : 0;
  ::close(handle);
  return error;
}

std::string folderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? "." : folder.string();
}

// What stands at `path` now: its permission bits when it is a file, ELOOP for a symbolic link.
struct Occupant {
  int error = 0;
  std::optional<mode_t> mode;
};

Occupant occupantOf(const std::string& path) {
  struct stat status{};
  if (::lstat(path.c_str(), &status) != 0) return {};
  if (S_ISLNK(status.st_mode)) return {ELOOP, std::nullopt};
  return {0, status.st_mode & 07777};
}

}  // namespace

std::optional<FileFailure> replaceFileOrFail(const std::string& path, std::string_view bytes) {
  FileReplacement file(path, FileReplacement::Durability::OnDisk);
  (void)file.write(bytes);  // a failed write spoils the replacement, and finish gives its reason
  return file.finish();
}

std::optional<FileFailure> createNewFile(const std::string& path, std::string_view bytes) {
  const auto failed = [&path](int error) { return FileFailure{FileFailure::Action::Write, path, error}; };
  const std::string temporary = temporaryNameFor(path);
  const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (file < 0) return failed(errno);
  int error = writeAll(file, bytes);
  if (::close(file) != 0 && error == 0) error = errno;
  // Renamed only where no name stands, as one step: nothing stored is replaced. A file system
  // without that rename takes a hard link, which is never made over a name either.
  if (error == 0 && ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
    error = errno;
    if (error == EINVAL || error == ENOSYS) error = ::link(temporary.c_str(), path.c_str()) != 0 ? errno : 0;
  }
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);
  if (error != 0) return failed(error);
  return std::nullopt;
}

std::string replaceFile(const std::string& path, std::string_view bytes) {
  const std::optional<FileFailure> failure = replaceFileOrFail(path, bytes);
  return failure ? describeFileFailure(*failure) : std::string();
}

FileReplacement::FileReplacement(std::string path, Durability durability)
    : path_(std::move(path)), durability_(durability) {}

FileReplacement::~FileReplacement() { discard(); }

void FileReplacement::fail(int error) {
  if (error_ == 0) error_ = error;
}

bool FileReplacement::open() {
  if (file_ >= 0) return true;
  const Occupant occupant = occupantOf(path_);
  if (occupant.error != 0) {
    fail(occupant.error);
    return false;
  }
  temporary_ = temporaryNameFor(path_);
  // A file being replaced keeps its bits (a settings file of 0600 stays private): the temporary
  // file is private until it has them. A new file gets the usual bits less the umask.
  file_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, occupant.mode ? 0600 : 0666);
  if (file_ < 0) {
    fail(errno);
    return false;
  }
  if (occupant.mode && ::fchmod(file_, *occupant.mode) != 0) {
    fail(errno);
    return false;
  }
  return true;
}

bool FileReplacement::write(std::string_view bytes) {
  if (error_ != 0 || !open()) return false;
  if (const int error = writeAll(file_, bytes); error != 0) {
    fail(error);
    return false;
  }
  written_ += bytes.size();
  noteEdges(bytes);
  return true;
}

void FileReplacement::noteEdges(std::string_view bytes) {
  if (first_.size() < kEdgeBytes) first_.append(bytes.substr(0, kEdgeBytes - first_.size()));
  if (bytes.size() >= kEdgeBytes) {
    last_.assign(bytes.substr(bytes.size() - kEdgeBytes));
  } else {
    last_.append(bytes);
    if (last_.size() > kEdgeBytes) last_.erase(0, last_.size() - kEdgeBytes);
  }
}

void FileReplacement::discard() {
  if (file_ >= 0) ::close(file_);
  if (!temporary_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
  }
  file_ = -1;
  temporary_.clear();
  written_ = 0;
  first_.clear();
  last_.clear();
  error_ = 0;
}

int FileReplacement::closeTemporary() {
  int error = 0;
  if (durability_ == Durability::OnDisk && ::fsync(file_) != 0) error = errno;
  if (::close(file_) != 0 && error == 0) error = errno;
  file_ = -1;
  return error;
}

std::optional<FileFailure> FileReplacement::finish() {
  const auto failed = [this](int error) {
    discard();
    return FileFailure{FileFailure::Action::Write, path_, error};
  };
  if (!write({})) return failed(error_);
  if (const int error = closeTemporary(); error != 0) return failed(error);
  // The target may have become a link since the temporary file was opened; it is not replaced.
  if (const Occupant occupant = occupantOf(path_); occupant.error != 0) return failed(occupant.error);
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) return failed(errno);
  temporary_.clear();
  written_ = 0;
  first_.clear();
  last_.clear();
  if (durability_ == Durability::OnDisk)
    if (const int error = syncFolder(folderOf(path_)); error != 0) return FileFailure{FileFailure::Action::Write, path_, error};
  return std::nullopt;
}

std::string FileReplacement::commit() {
  const std::optional<FileFailure> failure = finish();
  return failure ? describeFileFailure(*failure) : std::string();
}

}  // namespace qm
