#pragma once
// quillmark-cli import: the assistant's data package (the data file and the folder of .tbi
// pictures named like it) read into one group, as the window's list menu does.
#include <functional>
#include <ostream>
#include <string>

namespace qm::cli {

inline constexpr const char* kImportUsage = "import [--run-dir DIR] [--group KEY] --file PACKAGE.csv";

inline constexpr int kImportAllStored = 0;
inline constexpr int kImportSomeNotStored = 1;
inline constexpr int kImportSetupError = 2;

struct ImportOptions {
  std::string runDirectory;
  std::string groupKey = "默认分组";
  std::string packageFile;
};

// Imports the package into the group: one line per product line to `out`, then the counts
// "成功 N, 重复 N, 失败 N, 跳过 N" last; a file that cannot be imported at all to `err`.
// `interrupts` (how many times the user has interrupted) stops the import between products.
// Exit status: 0 every product stored or already in the group with all its pictures, 1 a file
// that could not be imported or some product failed, was skipped or lacks pictures, 2 a usage or
// set-up error.
int importPackageInto(const ImportOptions& options, const std::function<int()>& interrupts, std::ostream& out,
                      std::ostream& err);

int runImportCommand(int argc, char** argv);

}  // namespace qm::cli
