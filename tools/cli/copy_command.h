#pragma once
// quillmark-cli copy: item addresses from a file or standard input become stored products of
// one group, through the same run, pool, settings and saving as the window's download panel.
namespace qm::cli {

inline constexpr const char* kCopyUsage = "copy [--run-dir DIR] [--group KEY] [--file FILE] [--failed FILE]";

// Exit status: 0 every item stored or already in the group, 1 some item failed or some line was
// no item address, 2 a usage or set-up error.
int runCopyCommand(int argc, char** argv);

}  // namespace qm::cli
