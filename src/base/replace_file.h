#pragma once
// Rewriting a whole file so that a crash never leaves half of it: the bytes go to a temporary
// file beside it, which is then renamed over the old one.
#include <cstdio>
#include <string>
#include <string_view>

namespace qm {

// The bytes reach the disk before the rename, and the rename before the call returns.
// Empty on success, else the reason.
[[nodiscard]] std::string replaceFile(const std::string& path, std::string_view bytes);

// The same replacement for bytes that arrive in pieces (a download, an export): they go to the
// temporary file as they come, and the file is put in place only by `commit`. Dropped without a
// commit, nothing of it stays on disk.
class FileReplacement {
 public:
  // Whether `commit` waits until the bytes and the rename have reached the disk, as replaceFile
  // does, or only closes and renames (a download that can be fetched again).
  enum class Durability { Closed, Synced };

  explicit FileReplacement(std::string path, Durability durability = Durability::Closed);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // False when the bytes could not be written; the replacement is then spoiled.
  bool write(std::string_view bytes);
  // Forgets what was written so far; a commit then puts an empty file in place.
  void discard();
  unsigned long long bytesWritten() const { return written_; }
  // Empty on success, else the reason. A replacement with nothing written gives an empty file.
  std::string commit();

 private:
  bool open();

  std::string path_;
  Durability durability_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  unsigned long long written_ = 0;
  bool failed_ = false;
};

}  // namespace qm
