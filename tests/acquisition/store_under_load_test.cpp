// Storing from several threads at once, and a process killed while it stores.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <thread>

#include "product/product_saving.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"

namespace qm {
namespace {

// The price follows from the title's length, so "w0-5" costs 4.00 and "w0-10" costs 5.00. The long
// description gives each row some weight, and defaults are filled in after the chosen slots are
// set.
ProductRecord product(const std::string& title) {
  ProductRecord record;
  record[Slot::title] = title;
  record[Slot::price] = std::to_string(title.size()) + ".00";
  record[Slot::desc] = std::string(2000, 'd');
  record.fillDefaults();
  return record;
}

// file is initialised from dir, so dir has to stay declared before it.
struct LoadFixture : ::testing::Test {
  test::TempDir dir;
  std::string file = dir.file("Ydata.db");
  std::shared_ptr<test::FixedClock> clock = std::make_shared<test::FixedClock>();
};

TEST_F(LoadFixture, FiveStoringThreadsAndAListingThreadLoseNothing) {
  ProductStore store(file);
  ErrorLog log(dir.file("ErrorLog.log"), clock);
  ASSERT_FALSE(store.open().has_value());
  constexpr int kWriters = 5, kEach = 60;
  // The listing thread keeps querying until this reaches zero, so listings overlap with the
  // storing for as long as any writer is busy.
  std::atomic<int> stored{0}, writersLeft{kWriters};
  std::atomic<bool> listingFailed{false};
  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    while (writersLeft.load() > 0) {
      ProductCursor cursor = store.query("select * from 商品数据 where 分类=? order by val(宝贝价格) desc", {"默认分组"});
      if (!cursor.error().empty()) listingFailed = true;
      for (; !cursor.atEnd(); cursor.next()) cursor.field(1);
    }
  });
  for (int w = 0; w < kWriters; ++w)
    threads.emplace_back([&, w] {
      for (int i = 0; i < kEach; ++i)
        if (storeProduct(store, log, product("w" + std::to_string(w) + "-" + std::to_string(i)), "默认分组")) ++stored;
      // Must be reached by every writer, or the listing loop never ends and the join below hangs.
      --writersLeft;
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(stored.load(), kWriters * kEach);
  EXPECT_FALSE(listingFailed.load());
  // All 5 × 60 titles differ, so 300 distinct rows show that no product was lost or overwrote
  // another.
  EXPECT_EQ(store.query("select distinct 宝贝名称 from 商品数据").rowCount(), std::size_t{kWriters * kEach});
  EXPECT_FALSE(std::filesystem::exists(dir.file("ErrorLog.log")));
}

// The child stores products without end and reports each stored number through a pipe.
[[noreturn]] void storeUntilKilled(const std::string& file, const std::string& logFile, int reportPipe) {
  // Opened after the fork, so parent and child share no database handle.
  ProductStore store(file);
  ErrorLog log(logFile, std::make_shared<test::FixedClock>());
  // open() returns a value on failure. _exit ends the child without running the test framework's
  // exit handlers, which belong to the parent.
  if (store.open()) _exit(2);
  // The number is written only after storeProduct has succeeded, so a reported number stands for a
  // finished store.
  for (int i = 0;; ++i)
    if (storeProduct(store, log, product("p" + std::to_string(i)), "默认分组") &&
        write(reportPipe, &i, sizeof i) != static_cast<ssize_t>(sizeof i))
      _exit(3);
}

TEST_F(LoadFixture, EveryProductReportedStoredSurvivesAKill) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    storeUntilKilled(file, dir.file("ErrorLog.log"), fds[1]);
  }
  // The parent must give up its write end. Otherwise the pipe would never report its end after the
  // child dies, and the draining loop below would block.
  close(fds[1]);
  std::set<int> reported;
  int number = 0;
  while (reported.size() < 300 && read(fds[0], &number, sizeof number) == static_cast<ssize_t>(sizeof number))
    reported.insert(number);
  // The kill lands while the child is still storing. Numbers already in the pipe outlive it and
  // are read afterwards, since they count as promises too.
  ASSERT_EQ(kill(child, SIGKILL), 0);
  while (read(fds[0], &number, sizeof number) == static_cast<ssize_t>(sizeof number)) reported.insert(number);
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Exit codes 2 and 3 would mean that opening or reporting failed, in which case nothing was
  // interrupted and the test proves nothing.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended on its own: " << status;

  ProductStore store(file);
  ASSERT_FALSE(store.open().has_value());
  std::set<std::string> titles;
  for (ProductCursor c = store.query("select 宝贝名称 from 商品数据"); !c.atEnd(); c.next()) titles.insert(c.field(0));
  ASSERT_GE(reported.size(), 300u);
  // Checked in one direction only: the child may die between storing a product and reporting it,
  // so an extra title is legitimate.
  for (int stored : reported) EXPECT_TRUE(titles.count("p" + std::to_string(stored))) << stored;
}

}  // namespace
}  // namespace qm
