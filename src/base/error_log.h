#pragma once
// ErrorLog.log: the one diagnostic file. Each entry is "[" date-time "]" message "\r\n" in GBK,
// the newest first; a new file ends in a single zero byte that every entry is put in front of.
// Nothing reads it back; it is for the user and for support.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "base/clock.h"
#include "base/ranked_mutex.h"

namespace qm {

// The file never grows past this: the oldest entries give way.
inline constexpr std::size_t kErrorLogMostBytes = 10u << 20;
// A longer message (a whole answer) keeps its start and a note of its full size.
inline constexpr std::size_t kErrorLogMostMessageBytes = 64u << 10;

// "2016年5月3日9时5分7秒"; without the seconds when they are 0 ("9时5分"), the hour alone when
// minutes and seconds are 0 ("10时"), the date alone at midnight.
std::string errorLogDateTime(const LocalDateTime& time);

// The message as an entry carries it: cut to kErrorLogMostMessageBytes at a character boundary,
// with a note of how long it was.
std::string boundedLogMessage(const std::string& message);

class ErrorLog {
 public:
  // `mostBytes`: the file's bound, zero byte included.
  ErrorLog(std::string file, std::shared_ptr<const Clock> clock, std::size_t mostBytes = kErrorLogMostBytes);

  // Puts one entry in front of the others. A file that cannot be read or written loses the
  // entry silently. Its lock is the last any thread takes.
  //
  // The log keeps what it last wrote in memory (never more than the file's bound), so an entry
  // costs one write of the bounded file, not a read of it too; the file is read again only when
  // someone else changed it.
  void append(const std::string& message);

 private:
  // Brings the entries in memory up to what the file holds; false when it cannot be read.
  bool catchUpWithFile();
  bool load();
  void dropOldestBeyondBound();
  bool write();

  std::string file_;
  std::shared_ptr<const Clock> clock_;
  std::size_t mostBytes_;
  RankedMutex mutex_{LockRank::ErrorLog};
  bool known_ = false;               // the fields below hold what the file holds
  std::deque<std::string> entries_;  // GBK, newest first, each with its "\r\n"
  std::string end_;                  // the zero byte, or nothing for an older file without it
  std::uintmax_t bytes_ = 0;         // of the entries together
};

}  // namespace qm
