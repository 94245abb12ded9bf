#pragma once
// quillmark-cli check: the check before an export, for a group's products (or products by
// number) with the export's options, one line per finding.
namespace qm::cli {

inline constexpr const char* kCheckUsage =
    "check [--run-dir DIR] [--group KEY] [--ids N,N,...] [the export's price, stock and listing options]";

// Exit status: 0 nothing blocks, 1 something blocks, 2 a usage error.
int runCheckCommand(int argc, char** argv);

}  // namespace qm::cli
