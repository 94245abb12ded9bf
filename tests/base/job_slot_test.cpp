#include "base/job_slot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace qm {
namespace {

using namespace std::chrono_literals;

bool becomes(const std::function<bool()>& condition) {
  for (int waited = 0; waited < 10000; ++waited) {
    if (condition()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return condition();
}

// A run's life: it counts, runs until asked to stop, its counts reach its face and the slot,
// and the slot tells it runs only while the routine does.
TEST(JobSlot, RunsCountsAndStopsARoutine) {
  JobSlot slot;
  EXPECT_FALSE(slot.running());
  EXPECT_EQ(slot.runs(), 0u);
  std::promise<void> reported;
  std::vector<JobProgress> faced;
  std::atomic<bool> hookCalled{false};
  ASSERT_EQ(slot.start(
                [&](const JobRun& run) {
                  run.report({1, 3, 1});
                  reported.set_value();
                  while (!run.stopped()) std::this_thread::sleep_for(1ms);
                },
                [&](const JobProgress& progress) { faced.push_back(progress); }, [&] { hookCalled = true; }),
            JobStart::Started);
  EXPECT_EQ(slot.runs(), 1u);
  ASSERT_EQ(reported.get_future().wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(slot.running());
  EXPECT_TRUE(slot.busy());
  EXPECT_EQ(slot.progress(), (JobProgress{1, 3, 1}));

  slot.requestStop();  // reaches the routine's check and the run's own stop
  EXPECT_TRUE(hookCalled);
  slot.waitForRuns({});
  EXPECT_FALSE(slot.running());
  EXPECT_EQ(faced, std::vector<JobProgress>{(JobProgress{1, 3, 1})});

  // A new run starts with no stop asked and no counts.
  std::promise<bool> stopSeen;
  ASSERT_EQ(slot.start([&](const JobRun& run) { stopSeen.set_value(run.stopped()); }), JobStart::Started);
  EXPECT_FALSE(stopSeen.get_future().get());
  EXPECT_EQ(slot.runs(), 2u);
  EXPECT_EQ(slot.progress(), JobProgress{});
  EXPECT_TRUE(becomes([&] { return !slot.running(); }));
}

// One run at a time unless the running one was asked to stop: a second start is refused, and the
// routine it names never runs. A run overtaken after its stop stays stopped although the newer
// start cleared the request, and its counts no longer reach the slot.
TEST(JobSlot, RefusesASecondStartWhileARunGoesOn) {
  JobSlot slot;
  std::atomic<bool> release{false};
  std::atomic<bool> firstSawStop{false};
  std::promise<void> overtaken;
  std::promise<void> firstEnded;
  ASSERT_EQ(slot.start([&](const JobRun& run) {
    while (!run.stopped()) std::this_thread::sleep_for(1ms);
    (void)overtaken.get_future().wait_for(10s);
    firstSawStop = run.stopped();
    run.report({9, 9, 9});
    while (!release) std::this_thread::sleep_for(1ms);
    firstEnded.set_value();
  }),
            JobStart::Started);
  std::atomic<bool> secondRan{false};
  EXPECT_EQ(slot.start([&](const JobRun&) { secondRan = true; }), JobStart::Busy);
  EXPECT_EQ(slot.runs(), 1u);

  slot.requestStop();
  std::promise<void> thirdMayEnd;
  std::shared_future<void> thirdGoesOn = thirdMayEnd.get_future().share();
  ASSERT_EQ(slot.start([&](const JobRun& run) {
    run.report({1, 2, 0});
    (void)thirdGoesOn.wait_for(10s);
  }),
            JobStart::Started);
  EXPECT_TRUE(becomes([&] { return slot.progress() == JobProgress{1, 2, 0}; }));
  overtaken.set_value();
  EXPECT_TRUE(becomes([&] { return firstSawStop.load(); }));
  EXPECT_EQ(slot.progress(), (JobProgress{1, 2, 0}));  // the overtaken run's counts are dropped
  EXPECT_FALSE(slot.stopRequested());
  release = true;
  ASSERT_EQ(firstEnded.get_future().wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(slot.running());  // the third run still goes on
  thirdMayEnd.set_value();
  slot.waitForRuns({});
  EXPECT_FALSE(secondRan);
  EXPECT_EQ(slot.runs(), 2u);
}

// The slot's end asks every run to stop and waits for them: nothing they read is gone under them.
TEST(JobSlot, ItsEndStopsAndWaitsForEveryRun) {
  std::atomic<int> ended{0};
  {
    JobSlot slot;
    const auto loop = [&](const JobRun& run) {
      while (!run.stopped()) std::this_thread::sleep_for(1ms);
      std::this_thread::sleep_for(20ms);
      ++ended;
    };
    ASSERT_EQ(slot.start(loop), JobStart::Started);
    slot.requestStop();
    ASSERT_EQ(slot.start(loop), JobStart::Started);
  }
  EXPECT_EQ(ended, 2);
}

}  // namespace
}  // namespace qm
