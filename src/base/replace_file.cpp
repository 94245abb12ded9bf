#include "base/replace_file.h"

#include <fcntl.h>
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

// Writes all of `bytes` and flushes them to the disk; the reason on failure.
std::string writeDurably(const std::string& path, std::string_view bytes) {
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) return lastErrorText();
  std::string failure;
  for (std::size_t written = 0; written < bytes.size() && failure.empty();) {
    const ssize_t step = ::write(file, bytes.data() + written, bytes.size() - written);
    if (step < 0 && errno != EINTR) failure = lastErrorText();
    if (step > 0) written += static_cast<std::size_t>(step);
  }
  if (failure.empty() && ::fsync(file) != 0) failure = lastErrorText();
  if (::close(file) != 0 && failure.empty()) failure = lastErrorText();
  return failure;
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

// Makes the rename of `path` survive a crash.
std::string syncParentFolder(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return syncFolder(folder.empty() ? "." : folder.string());
}

}  // namespace

std::string replaceFile(const std::string& path, std::string_view bytes) {
  const std::string failure = "无法写入文件 " + path;
  const std::string temporary = temporaryNameFor(path);
  if (const std::string reason = writeDurably(temporary, bytes); !reason.empty()) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return failure + ": " + reason;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = lastErrorText();
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return failure + ": " + reason;
  }
  if (const std::string reason = syncParentFolder(path); !reason.empty()) return failure + ": " + reason;
  return {};
}

}  // namespace qm

namespace qm {

FileReplacement::FileReplacement(std::string path, Durability durability)
    : path_(std::move(path)), durability_(durability) {}

FileReplacement::~FileReplacement() { discard(); }

bool FileReplacement::open() {
  if (file_) return true;
  temporary_ = temporaryNameFor(path_);
  file_ = std::fopen(temporary_.c_str(), "wb");
  if (file_) std::setvbuf(file_, nullptr, _IONBF, 0);  // the pieces are large; each goes straight to the file
  return file_ != nullptr;
}

bool FileReplacement::write(std::string_view bytes) {
  if (failed_ || !open() || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())) {
    failed_ = true;
    return false;
  }
  written_ += bytes.size();
  return true;
}

void FileReplacement::discard() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
  }
  written_ = 0;
  failed_ = false;
}

std::string FileReplacement::commit() {
  const std::string failure = "无法写入文件 " + path_;
  if (!write({})) {
    discard();
    return failure;
  }
  const bool synced = durability_ == Durability::Closed || ::fsync(::fileno(file_)) == 0;
  const bool flushed = std::fclose(file_) == 0 && synced;
  file_ = nullptr;
  std::error_code error;
  if (flushed) std::filesystem::rename(temporary_, path_, error);
  if (!flushed || error) {
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
    written_ = 0;
    return failure + (error ? ": " + error.message() : std::string());
  }
  written_ = 0;
  if (durability_ == Durability::Synced)
    if (const std::string reason = syncParentFolder(path_); !reason.empty()) return failure + ": " + reason;
  return {};
}

}  // namespace qm
