#pragma once
// quillmark-cli copy: item addresses from a file or standard input become stored products of
// one group, through the same run, pool, settings and saving as the window's download panel.
namespace qm::cli {

inline constexpr const char* kCopyUsage = "copy [--run-dir DIR] [--group KEY] [--file FILE]";

// Exit status: 0 every item stored or skipped as already in the group, 1 some item not stored,
// 2 a usage or set-up error.
int runCopyCommand(int argc, char** argv);

}  // namespace qm::cli
