/*
 * Keeps a word list in the run directory: a missing file is first written with the default words,
 * then read back, checked and parsed. A failure comes back as a message beside a null list.
 */
#include "export/banned_word_file.h"

#include <filesystem>
#include <optional>

#include "base/read_file.h"
#include "base/replace_file.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

constexpr const char* kNotAFile = "违禁词文件不是普通文件: ";
constexpr const char* kUnreadable = "无法读取违禁词文件: ";
constexpr const char* kTooLong = "违禁词文件超过 1 MB, 没有读取: ";

}  // namespace

// The two parts are joined as they stand; no separator is added.
std::string bannedWordFilePath(const std::string& runDirectory) { return runDirectory + kBannedWordFileName; }

std::string ensureBannedWordFile(const std::string& runDirectory) {
  const std::string path = bannedWordFilePath(runDirectory);
  std::error_code error;
  // The link itself is examined, so even a dangling one counts as present and is not replaced. An
  // empty result means there was nothing to report.
  if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found) return {};
  return replaceFile(path, defaultBannedWordsText());
}

BannedWordFile readBannedWordFile(const std::string& runDirectory) {
  if (std::string failure = ensureBannedWordFile(runDirectory); !failure.empty()) return {nullptr, std::move(failure)};
  const std::string path = bannedWordFilePath(runDirectory);
  std::error_code error;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) return {nullptr, kNotAFile + path};
  // One byte beyond the limit is requested, so that a file of exactly the limit passes and a
  // longer one is noticed without being read whole.
  const std::optional<std::string> bytes = readFileStart(path, kBannedWordFileMostBytes + 1);
  if (!bytes) return {nullptr, kUnreadable + path};
  if (bytes->size() > kBannedWordFileMostBytes) return {nullptr, kTooLong + path};
  return {std::make_shared<const BannedWordList>(parseBannedWords(withMalformedUtf8Replaced(*bytes))), {}};
}

}  // namespace qm
