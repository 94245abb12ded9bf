#pragma once
// The start-up clock check: compares the local time with the time a public page shows and warns
// on the download panel when they differ by more than five minutes.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"

namespace qm {

class ClockWarning {
 public:
  virtual ~ClockWarning() = default;
  virtual void setClockWarningVisible(bool visible) = 0;
};

using PageFetcher = std::function<std::string(const std::string& address)>;

// The first "day/month/year hour:minute:second" on the page as a date-time; nothing when the page
// holds none or it names no real date and time.
std::optional<LocalDateTime> parseTimePage(std::string_view pageText);

// Whole minutes between the two times (truncated toward zero), without sign.
long long minutesApart(const LocalDateTime& a, const LocalDateTime& b);

// Fetches the time page, falls back to the local time when it gives no time, and shows the
// warning when the clocks are more than five minutes apart, else hides it.
void runClockCheck(const std::string& timePageAddress, const Clock& clock, const PageFetcher& fetch,
                   ClockWarning& warning);

}  // namespace qm
