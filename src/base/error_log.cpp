#include "base/error_log.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/read_file.h"
#include "base/replace_file.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

const std::string kZeroByte(1, '\0');

// Entries of a file read back: each ends where "\r\n[" and a digit begin the next. A message line
// that itself starts like that splits an old entry in two, which only matters when the oldest
// are dropped.
std::deque<std::string> splitEntries(std::string_view content) {
  std::deque<std::string> entries;
  std::size_t start = 0;
  for (std::size_t at = content.find("\r\n["); at != std::string_view::npos; at = content.find("\r\n[", at + 1)) {
    if (at + 3 >= content.size() || !std::isdigit(static_cast<unsigned char>(content[at + 3]))) continue;
    entries.emplace_back(content.substr(start, at + 2 - start));
    start = at + 2;
  }
  if (start < content.size()) entries.emplace_back(content.substr(start));
  return entries;
}

}  // namespace

std::string errorLogDateTime(const LocalDateTime& t) {
  std::string text = std::to_string(t.year) + "年" + std::to_string(t.month) + "月" + std::to_string(t.day) + "日";
  if (t.hour == 0 && t.minute == 0 && t.second == 0) return text;
  text += std::to_string(t.hour) + "时";
  if (t.minute == 0 && t.second == 0) return text;
  text += std::to_string(t.minute) + "分";
  if (t.second == 0) return text;
  return text + std::to_string(t.second) + "秒";
}

std::string boundedLogMessage(const std::string& message) {
  if (message.size() <= kErrorLogMostMessageBytes) return message;
  std::size_t cut = kErrorLogMostMessageBytes;
  while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut;  // inside a UTF-8 character
  return message.substr(0, cut) + "\r\n(原文共 " + std::to_string(message.size()) + " 字节, 只记下前 " +
         std::to_string(cut) + " 字节)";
}

ErrorLog::ErrorLog(std::string file, std::shared_ptr<const Clock> clock, std::size_t mostBytes)
    : file_(std::move(file)), clock_(std::move(clock)), mostBytes_(mostBytes) {}

bool ErrorLog::load() {
  // One byte more than the bound tells a file that is too long from one that just fits.
  std::optional<std::string> content = readFileStart(file_, mostBytes_ + 1);
  if (!content) return false;
  const bool cutShort = content->size() > mostBytes_;
  end_.clear();
  if (!content->empty() && content->back() == '\0' && !cutShort) {
    end_ = kZeroByte;
    content->pop_back();
  }
  entries_ = splitEntries(*content);
  if (cutShort) {
    entries_.pop_back();  // read only in part
    end_ = kZeroByte;
  }
  bytes_ = 0;
  for (const std::string& entry : entries_) bytes_ += entry.size();
  known_ = true;
  return true;
}

bool ErrorLog::catchUpWithFile() {
  std::error_code error;
  const bool present = std::filesystem::exists(file_, error);
  if (error) return false;
  if (!present) {
    entries_.clear();
    bytes_ = 0;
    end_ = kZeroByte;
    known_ = true;
    return true;
  }
  const std::uintmax_t size = std::filesystem::file_size(file_, error);
  if (error) return false;
  if (known_ && size == bytes_ + end_.size()) return true;
  return load();
}

void ErrorLog::dropOldestBeyondBound() {
  while (bytes_ + end_.size() > mostBytes_ && entries_.size() > 1) {
    bytes_ -= entries_.back().size();
    entries_.pop_back();
    end_ = kZeroByte;  // the file takes its usual form once its oldest part is gone
  }
}

bool ErrorLog::write() {
  FileReplacement file(file_, FileReplacement::Durability::OnDisk);
  for (const std::string& entry : entries_) (void)file.write(entry);  // a failed write spoils the commit
  (void)file.write(end_);
  return file.commit().empty();
}

void ErrorLog::append(const std::string& message) {
  std::lock_guard lock(mutex_);
  if (!catchUpWithFile()) return;
  std::string entry = "[";  // built by appending: GCC 12 misreports "[" + temporary as overlapping
  entry += errorLogDateTime(clock_->now());
  entry += "]";
  entry += boundedLogMessage(message);
  entry += "\r\n";
  entries_.push_front(utf8ToGbk(entry));
  bytes_ += entries_.front().size();
  dropOldestBeyondBound();
  // A log that cannot be written has nowhere to report it; what the file holds is read again.
  if (!write()) known_ = false;
}

}  // namespace qm
