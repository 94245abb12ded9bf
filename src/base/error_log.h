#pragma once
// ErrorLog.log: the one diagnostic file. Each entry is "[" date-time "]" message "\r\n" in GBK,
// the newest first; a new file ends in a single zero byte that every entry is put in front of.
// Nothing reads it back; it is for the user and for support.
#include <memory>
#include <string>

#include "base/clock.h"
#include "base/ranked_mutex.h"

namespace qm {

// "2016年5月3日9时5分7秒"; without the seconds when they are 0 ("9时5分"), the hour alone when
// minutes and seconds are 0 ("10时"), the date alone at midnight.
std::string errorLogDateTime(const LocalDateTime& time);

class ErrorLog {
 public:
  ErrorLog(std::string file, std::shared_ptr<const Clock> clock);

  // Puts one entry in front of the others. A file that cannot be read or written loses the
  // entry silently; an existing log is never cut short. Its lock is the last any thread takes.
  void append(const std::string& message);

 private:
  std::string file_;
  std::shared_ptr<const Clock> clock_;
  RankedMutex mutex_{LockRank::ErrorLog};
};

}  // namespace qm
