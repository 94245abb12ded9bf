#pragma once
// Reading files that come from outside the program (a data package and its pictures, Config.ini,
// Category.sdb, a list of addresses): a regular file only, never more than a limit the caller
// names, read in one pass. A folder, a pipe, a device or a file over the limit is refused with
// the reason, so that no path can hang the program, fill its memory or end it.
#include <cstdint>
#include <optional>
#include <string>

#include "base/file_failure.h"

namespace qm {

// An outside file open for reading. Refusals carry the file's path and, as the error number:
// ENOENT (missing), EISDIR (a folder), ENODEV (a pipe, a device or a socket), EFBIG (over the
// limit) and ELOOP (a symbolic link that leaves the folder it must stay in).
class OutsideFile {
 public:
  // Opens `path`. When `folder` is given the file must stay in it: a symbolic link is followed
  // only to a regular file inside that folder.
  OutsideFile(const std::string& path, std::uint64_t limit, const std::string& folder = {});
  ~OutsideFile();
  OutsideFile(const OutsideFile&) = delete;
  OutsideFile& operator=(const OutsideFile&) = delete;

  const std::optional<FileFailure>& failure() const { return failure_; }
  std::uint64_t size() const { return size_; }
  // Reads the next bytes into `buffer`: how many, 0 at the end, nothing on a failure (then kept
  // in failure()). Never more than the limit in all: a file that grows past it is refused.
  std::optional<std::size_t> read(char* buffer, std::size_t most);
  // The rest of the file.
  std::optional<std::string> readRest();

 private:
  // Opens the file; the error number of a refusal, else 0.
  int open(const std::string& folder);
  void refuse(int error);

  std::string path_;
  std::uint64_t limit_;
  int file_ = -1;
  std::uint64_t size_ = 0;
  std::uint64_t read_ = 0;
  std::optional<FileFailure> failure_;
};

// The whole file, at most `limit` bytes; nothing, with the reason in `failure` when given, when it
// is missing, no regular file, longer than the limit or unreadable.
[[nodiscard]] std::optional<std::string> readWholeFile(const std::string& path, std::uint64_t limit,
                                                       FileFailure* failure = nullptr);

// The same, except that a missing file reads as empty: nothing, with the reason in `failure` when
// given, only when the file exists but cannot be read.
[[nodiscard]] std::optional<std::string> readFileIfPresent(const std::string& path, std::uint64_t limit,
                                                           FileFailure* failure = nullptr);

// At most the first `mostBytes` bytes of a regular file; nothing when it cannot be opened, is no
// regular file or a read fails.
[[nodiscard]] std::optional<std::string> readFileStart(const std::string& path, std::size_t mostBytes);

}  // namespace qm
