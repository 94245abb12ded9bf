#include "console_job.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace qm::cli {
namespace {

// On a terminal the count is one line rewritten in place, the last count always shown and ended;
// piped, a face shows nothing, so a script reads only the command's own lines.
TEST(ConsoleProgressFace, OneLineOnATerminalNothingOtherwise) {
  std::ostringstream terminal;
  JobSlot::Face face = consoleProgressFace(terminal, true);
  ASSERT_TRUE(face);
  face({0, 3, 0});
  face({1, 3, 0});  // within the throttle's period: left out
  face({3, 3, 1});
  EXPECT_EQ(terminal.str(), "\r已完成 0 / 3, 失败 0\r已完成 3 / 3, 失败 1\n");
  std::ostringstream piped;
  EXPECT_FALSE(consoleProgressFace(piped, false));
}

// The routine runs on the job's own thread, and the command goes on only once it has ended.
TEST(ConsoleJob, RunsTheRoutineOnItsSlotAndWaitsForIt) {
  std::ostringstream err;
  std::thread::id ranOn;
  bool ended = false;
  ASSERT_TRUE(runConsoleJob(
      LongJob::Export,
      [&](const JobRun& run) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        run.report({1, 1, 0});
        ranOn = std::this_thread::get_id();
        ended = true;
      },
      err));
  EXPECT_TRUE(ended);
  EXPECT_NE(ranOn, std::this_thread::get_id());
  EXPECT_EQ(err.str(), "");  // not a terminal
}

}  // namespace
}  // namespace qm::cli
