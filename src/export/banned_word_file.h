#pragma once
// The word list in the run directory (BannedWords.txt): read for an export or a check, and
// written with the default list the first time it is wanted.
#include <memory>
#include <string>

#include "export/banned_words.h"

namespace qm {

inline constexpr const char* kBannedWordFileName = "BannedWords.txt";
// A longer file is refused rather than read in part.
inline constexpr std::size_t kBannedWordFileMostBytes = 1 << 20;

std::string bannedWordFilePath(const std::string& runDirectory);

// Writes the default list when there is no file yet. Empty on success or when a file is already
// there; else why it could not be written, in words.
std::string ensureBannedWordFile(const std::string& runDirectory);

// The list of the run directory's file (written first when missing), or why it cannot be had.
struct BannedWordFile {
  std::shared_ptr<const BannedWordList> list;  // null on failure
  std::string failure;
};
BannedWordFile readBannedWordFile(const std::string& runDirectory);

}  // namespace qm
