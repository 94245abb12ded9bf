#include "base/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace qm {
namespace {

// A temporary name of its own for every write, so that two threads replacing the same file never
// write into one temporary file.
std::string temporaryNameFor(const std::string& path) {
  static std::atomic<unsigned long> counter{0};
  return path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

std::string lastErrorText() { return std::strerror(errno); }

// Writes all of `bytes`; the reason on failure.
std::string writeAll(int file, std::string_view bytes) {
  for (std::size_t written = 0; written < bytes.size();) {
    const ssize_t step = ::write(file, bytes.data() + written, bytes.size() - written);
    if (step < 0 && errno != EINTR) return lastErrorText();
    if (step > 0) written += static_cast<std::size_t>(step);
  }
  return {};
}

// Makes a rename inside `folder` survive a crash.
std::string syncFolder(const std::string& folder) {
  const int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return lastErrorText();
  std::string failure;
  if (::fsync(handle) != 0) failure = lastErrorText();
  ::close(handle);
  return failure;
}

std::string folderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? "." : folder.string();
}

}  // namespace

std::string replaceFile(const std::string& path, std::string_view bytes) {
  FileReplacement file(path, FileReplacement::Durability::OnDisk);
  (void)file.write(bytes);  // a failed write spoils the replacement, and the commit gives its reason
  return file.commit();
}

FileReplacement::FileReplacement(std::string path, Durability durability)
    : path_(std::move(path)), durability_(durability) {}

FileReplacement::~FileReplacement() { discard(); }

bool FileReplacement::open() {
  if (file_ >= 0) return true;
  temporary_ = temporaryNameFor(path_);
  file_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file_ < 0) {
    failure_ = lastErrorText();
    return false;
  }
  // The new file keeps the permissions the user gave the old one.
  struct stat old {};
  if (::stat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) (void)::fchmod(file_, old.st_mode & 07777);
  return true;
}

bool FileReplacement::write(std::string_view bytes) {
  if (failed_ || !open() || !(failure_ = writeAll(file_, bytes)).empty()) {
    failed_ = true;
    return false;
  }
  written_ += bytes.size();
  return true;
}

void FileReplacement::discard() {
  if (file_ >= 0) {
    ::close(file_);
    file_ = -1;
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
  }
  written_ = 0;
  failed_ = false;
  failure_.clear();
}

std::string FileReplacement::closeTemporary() {
  std::string failure;
  if (durability_ == Durability::OnDisk && ::fsync(file_) != 0) failure = lastErrorText();
  if (::close(file_) != 0 && failure.empty()) failure = lastErrorText();
  file_ = -1;
  return failure;
}

std::string FileReplacement::commit() {
  const std::string failure = "无法写入文件 " + path_ + ": ";
  if (!write({})) {
    const std::string reason = failure_;
    discard();
    return failure + reason;
  }
  std::string reason = closeTemporary();
  if (reason.empty() && std::rename(temporary_.c_str(), path_.c_str()) != 0) reason = lastErrorText();
  written_ = 0;
  if (!reason.empty()) {
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
    return failure + reason;
  }
  if (durability_ == Durability::OnDisk) reason = syncFolder(folderOf(path_));
  return reason.empty() ? std::string() : failure + reason;
}

}  // namespace qm
