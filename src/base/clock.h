#pragma once
// Local time through one small interface, so that date forms and the clock check can be tested
// at any hour.
#include <cstdint>
#include <memory>

namespace qm {

struct LocalDateTime {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;

  bool operator==(const LocalDateTime&) const = default;
  // Seconds since 1970-01-01 00:00:00 of the same calendar, ignoring time zones: for differences.
  std::int64_t serialSeconds() const;
  // True when the fields name a real calendar date and time of day.
  bool valid() const;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime now() const = 0;
};

class SystemClock : public Clock {
 public:
  LocalDateTime now() const override;
};

}  // namespace qm
