#include "acquisition/download_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <chrono>
#include <condition_variable>
#include <algorithm>
#include <thread>
#include <mutex>

#include "base/folder_name.h"
#include "support/recording_download_panel.h"
#include "support/run_directory.h"
#include "support/stored_products.h"
#include "support/temp_dir.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

namespace text = download_text;
const std::string kGroup = "默认分组";

std::string address(int id) { return "http://item.taobao.com/item.htm?id=" + std::to_string(id); }

// Lets a test hold the fetch of one item until it has done what it wants. Every wait gives up
// after ten seconds, failing the test instead of hanging it.
class Gate {
 public:
  void waitUntilReached() {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, kLimit, [&] { return reached_; })) ADD_FAILURE() << "the gated fetch never began";
  }
  void open() {
    std::lock_guard guard(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void pass() {
    std::unique_lock lock(mutex_);
    reached_ = true;
    changed_.notify_all();
    if (!changed_.wait_for(lock, kLimit, [&] { return open_; })) ADD_FAILURE() << "the gate was never opened";
  }

 private:
  static constexpr std::chrono::seconds kLimit{10};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool open_ = false;
};

class DownloadRunTest : public ::testing::Test {
 protected:
  DownloadRunTest() { dir.state.productList.fill(ProductFilter{kGroup}); }

  // Stands in for the item fetch: the duplicate test on the list's ids, the progress texts, and
  // a record titled after the id. The item numbered `gatedId` waits at the gate.
  ItemFetch fakeFetch(int gatedId = -1) {
    return [this, gatedId](const std::string& working, int row) {
      const std::string id = itemListKey(working);
      FetchedItem item;
      {
        std::lock_guard guard(dir.state.workerLock);
        if (dir.state.productList.listsItemId(id)) {
          item.outcome.fate = ItemFate::Duplicate;
          return item;
        }
        panel.setRowStatus(row, "正在下载.");
      }
      if (std::to_string(gatedId) == id) gate.pass();
      writePictureAndMedia(id);
      item.record[Slot::picture] = pictureName(id);
      item.record[Slot::title] = "商品" + id;
      item.record[Slot::item_id] = id;
      item.record.fillDefaults();
      item.outcome.fate = ItemFate::Fetched;
      return item;
    };
  }

  // A fetch leaves the item's picture and description media on disk before the run stores it.
  static std::string pictureName(const std::string& id) { return std::string(32 - id.size(), '0') + id; }
  std::string picturePath(const std::string& id) const {
    return dir.state.paths.groupPictureFolder(kGroup) + pictureName(id) + ".tbi";
  }
  std::string mediaFolder(const std::string& id) const {
    return dir.state.paths.descriptionMediaFolder(kGroup, productFolderName("商品" + id, false), false);
  }
  void writePictureAndMedia(const std::string& id) const {
    std::filesystem::create_directories(dir.state.paths.groupPictureFolder(kGroup));
    test::writeFile(picturePath(id), "picture");
    std::filesystem::create_directories(mediaFolder(id));
    test::writeFile(mediaFolder(id) + "a.jpg", "picture");
  }

  // The fate of each entry, in entry order.
  std::vector<ItemFate> fates(const DownloadRun& run) {
    std::vector<ItemFate> result;
    for (const ItemReport& item : run.summary().items) result.push_back(item.outcome.fate);
    return result;
  }

  std::unique_ptr<DownloadRun> makeRun(int threads, bool saveAtOnce, ItemFetch fetch, int stopWaitMs = 30000) {
    DownloadRunSetup setup{.threads = threads, .saveAtOnce = saveAtOnce, .groupKey = kGroup,
                           .itemListFile = dir.state.paths.itemListFile, .paths = dir.state.paths, .pollMs = 1000,
                           .settleMs = 0, .stopWaitMs = stopWaitMs};
    dir.state.run.downloading = true;
    return std::make_unique<DownloadRun>(
        DownloadRunPlace{panel, dir.state.workerLock, dir.state.productStore, dir.state.errorLog, dir.state.productList, dir.state.run},
        setup, std::move(fetch));
  }

  std::vector<std::string> stored() { return test::titlesUnder(dir.state.productStore, kGroup); }
  std::string errorLog() { return test::readFile(dir.state.paths.errorLogFile); }

  test::RunDirectory dir;
  test::RecordingDownloadPanel panel;
  Gate gate;
};

TEST_F(DownloadRunTest, OneAddressWithFiveWorkersGivesOneRowNumberedOne) {
  // The fetch waits until the watch loop has shown its line: a run this short could otherwise
  // end before the loop's first look.
  auto run = makeRun(5, false, fakeFetch(7));
  std::thread runThread([&] { run->run("  " + address(7) + "  \r\nnot an address"); });
  gate.waitUntilReached();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (panel.statusLines().empty() && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  gate.open();
  runThread.join();

  const auto rows = panel.rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].number, "1");
  EXPECT_EQ(rows[0].address, address(7));
  EXPECT_EQ(rows[0].statuses, (std::vector<std::string>{text::kReady, "正在下载.", "下载完毕", "保存完成"}));
  EXPECT_TRUE(rows[0].icon);
  EXPECT_EQ(stored(), std::vector<std::string>{"商品7"});
  ASSERT_EQ(dir.state.productList.rows()->size(), 1u);  // the list shows the group again
  EXPECT_EQ(dir.state.productList.rows()->row(0).title, "商品7");
  EXPECT_EQ(panel.statusLines(),
            (std::vector<std::string>{text::downloadingStatus(0, 1, 0, 5, kGroup), text::kSavingStarts, text::kSavingDone}));
  // The run's end stays in view: the summary, with the line that was no address.
  const auto calls = panel.calls();
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()), (std::vector<std::string>{"caption:开始", "summary"}));
  EXPECT_FALSE(panel.hidden());
  ASSERT_EQ(panel.summaries().size(), 1u);
  EXPECT_EQ(countsLine(panel.summaries()[0].counts()), "成功 1, 重复 0, 失败 0, 跳过 1");
  EXPECT_EQ(panel.summaries()[0].retryLines(), std::vector<std::string>{"not an address"});
  EXPECT_FALSE(dir.state.run.downloading);
  EXPECT_FALSE(dir.state.run.poolActive);
  EXPECT_EQ(test::readFile(dir.state.paths.itemListFile), address(7) + "\r\n");
}

TEST_F(DownloadRunTest, NoAddressEndsAtOnceWithZeroItemsAndTellsTheSkippedLines) {
  auto run = makeRun(5, false, fakeFetch());
  run->run("http://example.com/?id=1\r\n\r\n   \r\n");
  EXPECT_EQ(panel.calls(), (std::vector<std::string>{"clearMessages", "clearRows", std::string("status:") + text::kNoItems,
                                                    "caption:开始", "summary"}));
  const RunSummary summary = run->summary();
  ASSERT_EQ(summary.setAside.size(), 1u);  // blank lines are no lines
  EXPECT_EQ(summary.setAside[0].text, "http://example.com/?id=1");
  EXPECT_EQ(summary.setAside[0].lineNumber, 1);
  EXPECT_FALSE(dir.state.run.downloading);
}

TEST_F(DownloadRunTest, ManyItemsOnFiveWorkersEachGetOneRowAndAreStored) {
  std::string addresses;
  for (int id = 1; id <= 60; ++id) addresses += address(id) + "\r\n";
  for (bool saveAtOnce : {false, true}) {
    auto run = makeRun(5, saveAtOnce, fakeFetch());
    run->run(addresses);
    std::vector<std::string> numbers;
    for (const auto& row : panel.rows()) numbers.push_back(row.number);
    ASSERT_EQ(numbers.size(), 60u);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(numbers[i], std::to_string(i + 1));
    EXPECT_EQ(fates(*run), std::vector<ItemFate>(60, ItemFate::Stored));
    EXPECT_EQ(stored().size(), saveAtOnce ? 120u : 60u);
    dir.state.productList.fill(ProductFilter{std::string("其他")});  // no duplicates for the second round
  }
}

TEST_F(DownloadRunTest, ADuplicateStoredAtOnceStaysADuplicate) {
  ASSERT_EQ(test::storeProducts(dir.state.productStore, {{.title = "已有", .groupKey = kGroup, .itemId = "42"}}), "");
  dir.state.productList.fill(ProductFilter{kGroup});
  auto run = makeRun(5, true, fakeFetch());
  run->run(address(42) + "\r\n" + address(43));

  const auto rows = panel.rows();
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& row : rows) {
    if (row.address == address(42))
      EXPECT_EQ(row.statuses, (std::vector<std::string>{text::kReady, "重复跳过"}));
    else
      EXPECT_EQ(row.statuses.back(), "保存完成");
  }
  EXPECT_EQ(stored(), (std::vector<std::string>{"已有", "商品43"}));
  EXPECT_EQ(fates(*run), (std::vector<ItemFate>{ItemFate::Duplicate, ItemFate::Stored}));
  EXPECT_EQ(countsLine(run->summary().counts()), "成功 1, 重复 1, 失败 0, 跳过 0");
}

// A store the database refuses is a failure with the engine's reason, at once or at the end.
TEST_F(DownloadRunTest, ARefusedSaveIsAFailureWithItsReason) {
  for (bool saveAtOnce : {false, true}) {
    ItemFetch fetch = [this](const std::string&, int) {
      FetchedItem item;
      writePictureAndMedia("5");
      item.record[Slot::picture] = pictureName("5");
      item.record[Slot::title] = std::string(71, 'x');  // longer than 宝贝名称 holds
      item.record.fillDefaults();
      item.outcome.fate = ItemFate::Fetched;
      return item;
    };
    auto run = makeRun(1, saveAtOnce, fetch);
    run->run(address(5));
    const RunSummary summary = run->summary();
    ASSERT_EQ(summary.items.size(), 1u);
    EXPECT_EQ(summary.items[0].outcome.fate, ItemFate::SaveRefused) << saveAtOnce;
    EXPECT_FALSE(summary.items[0].outcome.detail.empty());
    EXPECT_EQ(panel.rows().back().statuses.back(), describeOutcome(summary.items[0].outcome).status);
    EXPECT_EQ(panel.statusLines().back(), text::kNothingSaved);  // never "保存数据完毕!" with nothing saved
    EXPECT_EQ(summary.retryLines(), std::vector<std::string>{address(5)});
    EXPECT_FALSE(std::filesystem::exists(picturePath("5"))) << saveAtOnce;  // never stored: no picture left
  }
}

// Two products of one run name the same picture: the first is refused, the second stored. The
// picture stays, whichever saving road and whichever worker comes first.
TEST_F(DownloadRunTest, APictureARefusedProductSharesWithAStoredOneStays) {
  for (bool saveAtOnce : {false, true}) {
    ItemFetch fetch = [this](const std::string& itemAddress, int) {
      const bool first = itemAddress == address(5);
      FetchedItem item;
      writePictureAndMedia("5");
      item.record[Slot::picture] = pictureName("5");
      item.record[Slot::title] = first ? std::string(71, 'x') : "商品6";  // the first is too long to store
      item.record[Slot::item_id] = first ? "5" : "6";
      item.record.fillDefaults();
      item.outcome.fate = ItemFate::Fetched;
      return item;
    };
    auto run = makeRun(1, saveAtOnce, fetch);
    run->run(address(5) + "\r\n" + address(6));
    ASSERT_EQ(fates(*run), (std::vector<ItemFate>{ItemFate::SaveRefused, ItemFate::Stored})) << saveAtOnce;
    EXPECT_TRUE(std::filesystem::exists(picturePath("5"))) << saveAtOnce;
    ASSERT_EQ(dir.state.productStore.write("DELETE FROM 商品数据", {}), "");
  }
}

// A product whose pictures are missing is stored and stays told as such, at once or at the end;
// a repair (no record) stores nothing; a refused store is a refused store.
TEST_F(DownloadRunTest, PicturesMissingIsCarriedThroughTheSave) {
  const auto withPicturesMissing = [](std::string title) {
    FetchedItem item;
    item.record[Slot::title] = std::move(title);
    item.record.fillDefaults();
    item.outcome = {ItemFate::PicturesMissing, {}, {}, "磁盘空间不足", {"name-a"}};
    return item;
  };
  struct Case {
    const char* label;
    FetchedItem fetched;
    ItemFate fate;
    std::size_t stored;  // rows added to the database
  };
  const std::vector<Case> cases = {
      {"new product", withPicturesMissing("商品5"), ItemFate::PicturesMissing, 1},
      {"repair", {{}, {ItemFate::PicturesMissing, {}, {}, "图片下载失败", {"name-a"}}}, ItemFate::PicturesMissing, 0},
      {"store refused", withPicturesMissing(std::string(71, 'x')), ItemFate::SaveRefused, 0},
  };
  for (bool saveAtOnce : {false, true}) {
    for (const Case& c : cases) {
      const std::size_t before = stored().size();
      auto run = makeRun(1, saveAtOnce, [&c](const std::string&, int) { return c.fetched; });
      run->run(address(5));
      const RunSummary summary = run->summary();
      ASSERT_EQ(summary.items.size(), 1u);
      const ItemOutcome& outcome = summary.items[0].outcome;
      EXPECT_EQ(outcome.fate, c.fate) << c.label << " " << saveAtOnce;
      if (c.fate == ItemFate::PicturesMissing) {
        EXPECT_EQ(outcome.detail, c.fetched.outcome.detail) << c.label << " " << saveAtOnce;
        EXPECT_EQ(outcome.missingPictures, c.fetched.outcome.missingPictures) << c.label << " " << saveAtOnce;
      }
      EXPECT_EQ(stored().size() - before, c.stored) << c.label << " " << saveAtOnce;
      EXPECT_EQ(panel.rows().back().statuses.back(), describeOutcome(outcome).status) << c.label;
      EXPECT_EQ(countsLine(summary.counts()), "成功 0, 重复 0, 失败 1, 跳过 0") << c.label;  // never "保存完成"
    }
  }
}

TEST_F(DownloadRunTest, StopWhilePreparingEndsWithoutTouchingThePanelAgain) {
  auto run = makeRun(5, false, fakeFetch());
  run->stop();  // the run has not reached its pool yet
  run->run(address(1));
  EXPECT_EQ(panel.calls(), (std::vector<std::string>{std::string("status:") + text::kStoppingThreads, "caption:开始",
                                                    std::string("status:") + text::kUserStopped}));
  EXPECT_FALSE(dir.state.run.downloading);
  EXPECT_FALSE(dir.state.run.poolActive);
  EXPECT_TRUE(stored().empty());
  EXPECT_TRUE(run->summary().items.empty());  // stopped before its entries were made
}

TEST_F(DownloadRunTest, StopWhileSavingEndsBetweenTwoProducts) {
  auto run = makeRun(5, false, fakeFetch());
  panel.onCall([&](const std::string& call) {
    if (call == std::string("status:") + text::kSavingStarts) run->stop();
  });
  run->run(address(1) + "\r\n" + address(2));
  EXPECT_TRUE(stored().empty());
  for (const char* id : {"1", "2"}) {
    EXPECT_FALSE(std::filesystem::exists(picturePath(id))) << id;  // nothing kept, nothing left on disk
    EXPECT_FALSE(std::filesystem::exists(mediaFolder(id))) << id;
  }
  const auto calls = panel.calls();
  EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
            (std::vector<std::string>{std::string("status:") + text::kStoppingThreads, "caption:开始", std::string("status:") + text::kUserStopped}));
  EXPECT_FALSE(panel.hidden());
  EXPECT_FALSE(dir.state.run.downloading);
  EXPECT_EQ(fates(*run), (std::vector<ItemFate>{ItemFate::Discarded, ItemFate::Discarded}));
  EXPECT_EQ(run->summary().ending, RunEnding::StoppedDiscarded);
}

// A worker still fetching when the stop's wait runs out: the run goes on without it, and what the
// worker brings afterwards changes neither the rows, nor the summary, nor the database.
TEST_F(DownloadRunTest, AWorkerOutlivingTheStopsWaitChangesNothingAfterwards) {
  for (bool saveAtOnce : {false, true}) {
    Gate lateGate;
    std::atomic<bool> workerDone{false};
    ItemFetch fetch = [&](const std::string& working, int) {
      lateGate.pass();
      FetchedItem item;
      item.record[Slot::title] = "商品" + itemListKey(working);
      item.record.fillDefaults();
      item.outcome.fate = ItemFate::Fetched;
      return item;
    };
    panel.answerSave(true);
    auto run = makeRun(1, saveAtOnce, [&](const std::string& w, int r) {
      FetchedItem item = fetch(w, r);
      workerDone = true;
      return item;
    }, 50);
    std::thread runThread([&] { run->run(address(1)); });
    lateGate.waitUntilReached();
    run->stop();
    runThread.join();  // the run gave up waiting for its worker after 50 ms
    EXPECT_TRUE(fetchStopFor(dir.state.run)()) << saveAtOnce;  // its transfers are abandoned
    const std::size_t callsAtEnd = panel.calls().size();
    lateGate.open();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!workerDone && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // what it would do after its fetch
    EXPECT_EQ(panel.calls().size(), callsAtEnd) << saveAtOnce;
    EXPECT_EQ(fates(*run), std::vector<ItemFate>{ItemFate::Stopped}) << saveAtOnce;
    EXPECT_TRUE(stored().empty()) << saveAtOnce;
  }
}

// A stop lets the items being fetched finish; only abandoning them ends them early.
TEST_F(DownloadRunTest, AStopLetsTheItemsBeingFetchedFinish) {
  DownloadRunFlags flags;
  const StopCheck stop = fetchStopFor(flags);
  flags.stopRequested = true;
  EXPECT_FALSE(stop());
  flags.abandonFetches = true;
  EXPECT_TRUE(stop());
}

struct StopCase {
  bool saveAtOnce;
  bool answerYes;
  std::vector<std::string> stored;
  ItemFate firstFate;  // of the item being fetched at the stop; the other two never begin
};

class StopWhileFetchingTest : public DownloadRunTest, public ::testing::WithParamInterface<StopCase> {};

// One worker, three items: the first is being fetched when the stop comes, the others never begin.
TEST_P(StopWhileFetchingTest, AsksWhetherToKeepWhatWasFetched) {
  const StopCase& c = GetParam();
  panel.answerSave(c.answerYes);
  auto run = makeRun(1, c.saveAtOnce, fakeFetch(1));
  std::thread runThread([&] { run->run(address(1) + "\r\n" + address(2) + "\r\n" + address(3)); });
  gate.waitUntilReached();
  EXPECT_TRUE(dir.state.run.poolActive);
  run->stop();
  EXPECT_FALSE(dir.state.run.downloading);
  gate.open();
  runThread.join();

  EXPECT_EQ(panel.rows().size(), 1u);
  EXPECT_EQ(stored(), c.stored);
  EXPECT_EQ(fates(*run), (std::vector<ItemFate>{c.firstFate, ItemFate::NotBegun, ItemFate::NotBegun}));
  EXPECT_EQ(run->summary().ending, c.answerYes ? RunEnding::StoppedKept : RunEnding::StoppedDiscarded);
  EXPECT_FALSE(dir.state.run.stopRequested);
  EXPECT_FALSE(dir.state.run.downloading);
  // The watch loop may or may not have shown its line before the fetch reached the gate.
  std::vector<std::string> lines = panel.statusLines();
  std::erase_if(lines, [](const std::string& line) { return line.starts_with("当前状态:已完成 "); });
  std::vector<std::string> expectedLines = {text::kStoppingThreads, text::kStoppingPool};
  if (c.answerYes)
    expectedLines.insert(expectedLines.end(), {text::kSavingStarts, text::kSavingDone});
  else
    expectedLines.push_back(text::kFetchedDiscarded);
  EXPECT_EQ(lines, expectedLines);
  const auto calls = panel.calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "ask"), calls.end());
  EXPECT_EQ(calls.back(), "summary");
  // Entries never begun are not offered to the saving step.
  EXPECT_EQ(errorLog().find(utf8ToGbk("宝贝名称为空!")), std::string::npos);
  // What was discarded leaves no picture and no media behind.
  const bool kept = !c.stored.empty();
  EXPECT_EQ(std::filesystem::exists(picturePath("1")), kept);
  EXPECT_EQ(std::filesystem::exists(mediaFolder("1")), kept);
}

INSTANTIATE_TEST_SUITE_P(Answers, StopWhileFetchingTest,
                         ::testing::Values(StopCase{false, true, {"商品1"}, ItemFate::Stored},
                                           StopCase{false, false, {}, ItemFate::Discarded},
                                           StopCase{true, false, {"商品1"}, ItemFate::Stored},
                                           StopCase{true, true, {"商品1"}, ItemFate::Stored}));

}  // namespace
}  // namespace qm
