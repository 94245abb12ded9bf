/*
 * Tests a check that reads a time from a web page, compares it with the local clock and shows or
 * hides a warning. The first three tests call the page parser and the minute difference directly.
 * The last two run the whole check over plain HTTP with a fixed clock, so the outcome depends on
 * the served text and not on the machine's time.
 */
#include "app/clock_check.h"

#include <gtest/gtest.h>

#include "net/plain_get.h"
#include "support/fixed_clock.h"
#include "support/loopback_server.h"

namespace qm {
namespace {

class RecordedWarning : public ClockWarning {
 public:
  void setClockWarningVisible(bool visible) override { shown = visible; }
  // Stays empty until the check reports, so a check that never calls back is told apart from one
  // that reports false.
  std::optional<bool> shown;
};

TEST(ClockCheck, ReadsTheFirstDayMonthYearTimeOnThePage) {
  auto time = parseTimePage("<p>北京时间 15/12/2026 10:06:07 星期二</p> 01/01/2000 00:00:00");
  ASSERT_TRUE(time);
  EXPECT_EQ(*time, (LocalDateTime{2026, 12, 15, 10, 6, 7}));
  EXPECT_EQ(*parseTimePage("08/02/2026 9:05:00"), (LocalDateTime{2026, 2, 8, 9, 5, 0}));
}

TEST(ClockCheck, PagesWithoutAUsableTimeGiveNothing) {
  for (const char* page : {"", "no time here", "15/12/2026T10:06:07",  // not split by one blank
                           "31/02/2026 10:00:00",                      // no such day
                           "15/12/2026 25:00:00", "99999999999/1/2026 10:00:00"}) {
    EXPECT_FALSE(parseTimePage(page)) << page;
  }
}

TEST(ClockCheck, MinutesAreWholeAndUnsigned) {
  const LocalDateTime base{2026, 12, 31, 23, 58, 0};
  EXPECT_EQ(minutesApart(base, {2027, 1, 1, 0, 3, 59}), 5);  // over the year's end
  EXPECT_EQ(minutesApart({2027, 1, 1, 0, 4, 0}, base), 6);
  // From 23:58:00 back to 23:52:01 is 5 minutes 59 seconds, cut to 5; rounding the negative
  // difference down would give 6.
  EXPECT_EQ(minutesApart(base, {2026, 12, 31, 23, 52, 1}), 5);
}

struct ServedCase {
  const char* page;
  bool warned;
};

TEST(ClockCheck, WarnsOnlyWhenTheServedTimeIsMoreThanFiveMinutesOff) {
  test::LoopbackServer server;
  test::FixedClock clock({2026, 12, 15, 10, 0, 0});
  const ServedCase cases[] = {
      {"现在时间: 15/12/2026 10:06:00", true},
      {"现在时间: 15/12/2026 09:54:00", true},
      {"现在时间: 15/12/2026 10:05:00", false},
      {"现在时间: 15/12/2026 10:05:59", false},
      {"no time", false},
  };
  for (const ServedCase& c : cases) {
    server.serve("/time", c.page);
    RecordedWarning warning;
    runClockCheck(server.address("/time"), clock, [](const std::string& a) { return plainGet(a, 5000); }, warning);
    ASSERT_TRUE(warning.shown.has_value());
    EXPECT_EQ(*warning.shown, c.warned) << c.page;
  }
}

TEST(ClockCheck, UnreachableOrUnsetPageLeavesTheWarningHidden) {
  test::FixedClock clock;
  int port;
  {
    test::LoopbackServer gone;
    // Read while the server lives and used after its destruction, so that the request goes to a
    // port the server has given up.
    port = gone.port();
  }
  for (const std::string& address : {"http://127.0.0.1:" + std::to_string(port) + "/time", std::string()}) {
    RecordedWarning warning;
    runClockCheck(address, clock, [](const std::string& a) { return plainGet(a, 2000); }, warning);
    EXPECT_EQ(warning.shown, false);
  }
}

}  // namespace
}  // namespace qm
