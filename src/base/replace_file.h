#pragma once
// Rewriting a whole file so that a crash never leaves half of it: the bytes go to a temporary
// file beside it (named by temporaryNameFor), which is then renamed over the old one. The new
// file keeps the permission bits of the one it replaces. A symbolic link in the file's place is
// refused, never written through; a temporary file is never left behind by a failure.
#include <optional>
#include <string>
#include <string_view>

#include "base/file_failure.h"

namespace qm {

// The bytes reach the disk before the rename, and the rename before the call returns.
// Nothing on success, else why not.
[[nodiscard]] std::optional<FileFailure> replaceFileOrFail(const std::string& path, std::string_view bytes);
// The same, with the failure in words (describeFileFailure); empty on success.
[[nodiscard]] std::string replaceFile(const std::string& path, std::string_view bytes);

// Puts a new file with `bytes` at `path`, never over anything already there: a file, a link or
// a folder in its place makes it fail with EEXIST. Whole or not at all, as a replacement. The
// bytes reach the disk when the system likes (syncfs of the folder makes them durable).
[[nodiscard]] std::optional<FileFailure> createNewFile(const std::string& path, std::string_view bytes);

// The same replacement for bytes that arrive in pieces (a download, an export): they go to the
// temporary file as they come, and the file is put in place only by `commit`. Dropped without a
// commit, nothing of it stays on disk.
class FileReplacement {
 public:
  enum class Durability {
    Cached,   // the system writes the bytes out when it likes (downloads, which can be fetched again)
    OnDisk,   // the bytes are on the disk before the rename, and the rename before `commit` returns
  };

  explicit FileReplacement(std::string path, Durability durability = Durability::Cached);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // False when the bytes could not be written; the replacement is then spoiled.
  bool write(std::string_view bytes);
  // Forgets what was written so far; a commit then puts an empty file in place.
  void discard();
  unsigned long long bytesWritten() const { return written_; }
  // The first and the last few bytes written so far (kEdgeBytes at most each): enough for a
  // caller to tell a format by its signature and end marker without reading the file back.
  static constexpr std::size_t kEdgeBytes = 16;
  std::string_view firstBytes() const { return first_; }
  std::string_view lastBytes() const { return last_; }
  const std::string& path() const { return path_; }
  // Why a write spoiled the replacement (the system's error number); 0 while it is not spoiled.
  int error() const { return error_; }
  // Puts the file in place. Nothing on success, else why not (naming the file). A replacement
  // with nothing written gives an empty file.
  std::optional<FileFailure> finish();
  // finish() with the failure in words; empty on success.
  std::string commit();

 private:
  bool open();
  void fail(int error);
  void noteEdges(std::string_view bytes);
  // Syncs (when durable) and closes the temporary file; the error number on failure, else 0.
  int closeTemporary();

  std::string path_;
  Durability durability_;
  std::string temporary_;
  int file_ = -1;
  unsigned long long written_ = 0;
  std::string first_;
  std::string last_;
  int error_ = 0;  // why the replacement was spoiled; 0 while it is not
};

}  // namespace qm
