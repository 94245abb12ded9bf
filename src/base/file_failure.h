#pragma once
// Why a file or folder could not be made, read or written: which one, what was being done and
// what the system said. Callers keep it as it is and format it only where a person reads it.
#include <optional>
#include <string>

namespace qm {

struct FileFailure {
  enum class Action { Write, MakeFolder, Read, Lock };
  Action action = Action::Write;
  std::string path;
  int error = 0;  // the system's error number

  bool operator==(const FileFailure&) const = default;
};

// The system's reason in words a user of the window reads: Chinese for the usual ones (a full
// disk, a missing right, a read-only disk), the system's own text for the rest.
std::string systemErrorText(int error);

// E.g. "无法写入文件 /x/goods.csv: 磁盘空间不足".
std::string describeFileFailure(const FileFailure& failure);

}  // namespace qm
