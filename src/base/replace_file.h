#pragma once
// Rewriting a whole file so that a crash never leaves half of it: the bytes go to a temporary
// file beside it, which is then renamed over the old one, taking over the old one's permissions.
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
  // Empty on success, else the reason, naming the file. A replacement with nothing written gives
  // an empty file.
  std::string commit();

 private:
  bool open();
  // Syncs (when durable) and closes the temporary file; the reason on failure.
  std::string closeTemporary();

  std::string path_;
  Durability durability_;
  std::string temporary_;
  int file_ = -1;
  unsigned long long written_ = 0;
  bool failed_ = false;
  std::string failure_;  // why the replacement was spoiled
};

}  // namespace qm
