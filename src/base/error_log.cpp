#include "base/error_log.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "base/read_file.h"
#include "base/replace_file.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

// The log's bytes so far: a single zero byte for a missing file; nothing when it cannot be read.
std::optional<std::string> currentContent(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    if (error) return std::nullopt;
    return std::string(1, '\0');
  }
  return readWholeFile(path);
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

ErrorLog::ErrorLog(std::string file, std::shared_ptr<const Clock> clock)
    : file_(std::move(file)), clock_(std::move(clock)) {}

void ErrorLog::append(const std::string& message) {
  std::lock_guard lock(mutex_);
  const std::optional<std::string> earlier = currentContent(file_);
  if (!earlier) return;
  std::string entry = "[";  // built by appending: GCC 12 misreports "[" + temporary as overlapping
  entry += errorLogDateTime(clock_->now());
  entry += "]";
  entry += message;
  entry += "\r\n";
  (void)replaceFile(file_, utf8ToGbk(entry) + *earlier);  // a log that cannot be written has nowhere to report it
}

}  // namespace qm
