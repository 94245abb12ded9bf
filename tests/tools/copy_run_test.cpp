/*
 * Runs copyItems on a temporary run directory with a real product store, while fakeFetch stands in
 * for the network and picks each outcome from the item id. A test passes pasted text to the
 * fixture's copy(), which captures the exit status and both streams. It then compares the report
 * lines, the closing summary and the titles that stored() reads back from the database. Calls to
 * copy() within one test share a directory, so a later run meets what an earlier one stored.
 */
#include "copy_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include "acquisition/item_list.h"
#include "support/stored_products.h"
#include "support/temp_dir.h"

namespace qm::cli {
namespace {

std::string address(int id) { return "http://item.taobao.com/item.htm?id=" + std::to_string(id); }

// Atomic because the test thread sets and reads these while the fetch function uses them on the
// run's workers. Both outlive a single test, so a test that depends on them has to set them first.
std::atomic<int> fetchDelayMs{0};
std::atomic<int> fetchCount{0};

// Titles each product after its id; the ids from 90 to 99 fail, each in a way of its own.
ItemFetch fakeFetch(ProcessState& state, ProgressRows&) {
  // Holds a reference to the run's state, so it may only be called while that state lives. The row
  // number is ignored.
  return [&state](const std::string& working, int) {
    ++fetchCount;
    std::this_thread::sleep_for(std::chrono::milliseconds(fetchDelayMs.load()));
    const std::string id = itemListKey(working);
    FetchedItem item;
    {
      // The lock covers the look into the product list and nothing else, so the sleep above does
      // not hold up other workers. This check comes before the ids are told apart: an id already
      // listed is a duplicate whatever its number.
      std::lock_guard guard(state.workerLock);
      if (state.productList.listsItemId(id)) return FetchedItem{{}, {ItemFate::Duplicate}};
    }
    // After the fate come the code, the message and the detailed message. The report turns them
    // round: "530: 宝贝不存在 (Remote service error)".
    if (id == "99") return FetchedItem{{}, {ItemFate::ServiceError, "530", "Remote service error", "宝贝不存在"}};
    if (id == "98") return FetchedItem{{}, {ItemFate::NoAnswer}};
    if (id == "97") return FetchedItem{{}, {ItemFate::NotXml}};
    if (id == "96") return FetchedItem{{}, {ItemFate::Unreadable}};
    // Returns with an empty record, since nothing is to be stored: the report counts this item as
    // a duplicate whose two pictures were put back.
    if (id == "94") {
      item.outcome = {ItemFate::PicturesRepaired};
      item.outcome.repairedFiles = 2;
      return item;
    }
    item.record[Slot::title] = id == "95" ? std::string(71, 'x') : "商品" + id;  // 95 is too long to store
    item.record[Slot::item_id] = id;
    item.record.fillDefaults();
    item.outcome.fate = ItemFate::Fetched;
    if (id == "93") item.outcome.notes = {"文字编码已修复"};
    // Keeps the filled record, so the product is stored although its line and the summary count it
    // as a failure. The picture names carry no extension; the report adds ".tbi".
    if (id == "92") {
      item.outcome.fate = ItemFate::PicturesMissing;
      item.outcome.detail = "磁盘空间不足";
      item.outcome.missingPictures = {"a", "b"};
    }
    return item;
  };
}

struct CopyResult {
  int status;
  std::string out;
  std::string err;
};

class CopyRunTest : public ::testing::Test {
 protected:
  CopyResult copy(const std::string& addresses, const std::string& group = "默认分组",
                  std::function<int()> interrupts = {}, const std::string& failedFile = "") {
    std::ostringstream out, err;
    const int status = copyItems({dir().str(), group, "", failedFile}, addresses, fakeFetch, interrupts, out, err);
    return {status, out.str(), err.str()};
  }
  std::vector<std::string> stored() {
    // Opens the database afresh after the run has returned, so it sees what reached the disk. An
    // empty result from open() means success. Only the default group is read.
    ProductStore store(AppPaths::fromRunDirectory(dir().str()).databaseFile);
    EXPECT_FALSE(store.open().has_value());
    return test::titlesUnder(store, "默认分组");
  }
  // Gives the text between the last two newlines. For "a\nb\n" the end is 3 and the previous
  // newline 1, so "b" is returned; with a single newline the text starts at 0.
  static std::string lastLine(const std::string& out) {
    const std::size_t end = out.rfind('\n');
    const std::size_t start = out.rfind('\n', end - 1);
    return out.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
  }
  test::TempDir& dir() { return *dirHolder; }
  // Held by pointer so that a loop inside a test can change to an empty directory. A reference
  // taken from dir() is no longer valid after that.
  std::unique_ptr<test::TempDir> dirHolder = std::make_unique<test::TempDir>();
};

TEST_F(CopyRunTest, StoresEveryItemThenSkipsThemAllTheSecondTime) {
  // Both values of the save setting have to give the same rows, counts and statuses. The new
  // directory keeps the second round from finding the twenty products of the first.
  for (const char* onSave : {"0", "1"}) {
    dirHolder = std::make_unique<test::TempDir>();
    test::writeFile(dir().file("Config.ini"), std::string("[Set]\r\nOnSaveData=") + onSave + "\r\n");
    std::string addresses;
    for (int id = 1; id <= 20; ++id) addresses += address(id) + "\n";
    const CopyResult first = copy(addresses);
    EXPECT_EQ(first.status, kCopyAllStored) << first.err;
    EXPECT_EQ(stored().size(), 20u);
    // Rows are numbered in the order the workers began them, which need not be the list's order.
    EXPECT_NE(first.out.find("\t" + address(1) + "\t保存完成\n"), std::string::npos) << first.out;
    EXPECT_EQ(lastLine(first.out), "成功 20, 重复 0, 失败 0, 跳过 0") << first.out;
    // The 2 is for the carriage return and line feed that end each address in this file, where the
    // report ends its lines with a newline alone.
    EXPECT_EQ(test::readFile(dir().file("List.txt")).substr(0, address(1).size() + 2), address(1) + "\r\n");

    // A run that finds nothing but duplicates still ends with the all-stored status, and the store
    // stays at 20 products instead of growing to 40.
    const CopyResult second = copy(addresses);
    EXPECT_EQ(second.status, kCopyAllStored) << second.err;
    EXPECT_EQ(stored().size(), 20u);
    EXPECT_EQ(lastLine(second.out), "成功 0, 重复 20, 失败 0, 跳过 0") << second.out;
  }
}

// Each kind of failure is a failure in its line, in the summary and in the exit status; a line that
// is no address is told as skipped; the --failed file holds exactly what to try again.
TEST_F(CopyRunTest, EveryFailureIsToldAndListedForARetry) {
  // The line is what has to follow the address in the report. For 95 only the opening is compared:
  // its fetch succeeds and the too long title is refused on saving, hence "保存失败" and not "下载失败".
  const struct {
    int id;
    std::string line;
  } cases[] = {
      {1, "\t保存完成"},
      {99, "\t下载失败:宝贝不存在\t商品数据服务返回错误代码 530: 宝贝不存在 (Remote service error)"},
      {98, "\t下载失败:无法连接商品数据服务\t"},
      {97, "\t下载失败:返回的数据不是商品数据\t"},
      {96, "\t下载失败:返回的数据不完整\t"},
      {95, "\t保存失败:"},
  };
  std::string addresses;
  for (const auto& c : cases) addresses += address(c.id) + "\n";
  // Opens with something like an item id but is no address, so it is reported with "-" in place of
  // a row number. The blank line after it gets no line at all: 1 stored, 5 failed and 1 skipped
  // make the 7 others.
  addresses += "520000000001 not an address\n\n";
  const std::string failedFile = dir().file("failed.txt");
  const CopyResult result = copy(addresses, "默认分组", {}, failedFile);
  EXPECT_EQ(result.status, kCopySomeFailed);
  for (const auto& c : cases)
    EXPECT_NE(result.out.find(address(c.id) + c.line), std::string::npos) << c.id << "\n" << result.out;
  EXPECT_NE(result.out.find("-\t520000000001 not an address\t跳过:不是商品地址\n"), std::string::npos) << result.out;
  EXPECT_EQ(lastLine(result.out), "成功 1, 重复 0, 失败 5, 跳过 1");
  EXPECT_EQ(stored(), std::vector<std::string>{"商品1"});

  // Fed back, the failed file tries exactly the failures again; the stored one is not among them.
  const std::string retry = test::readFile(failedFile);
  EXPECT_EQ(retry.find(address(1) + "\n"), std::string::npos);
  for (int id : {99, 98, 97, 96, 95}) EXPECT_NE(retry.find(address(id) + "\n"), std::string::npos) << id;
  // The skipped line goes into the failed file too, which is why the retry below again counts one
  // skipped.
  EXPECT_NE(retry.find("520000000001 not an address\n"), std::string::npos);
  // The failed file was read into memory before this run, which is given the same path to write
  // to.
  const CopyResult again = copy(retry, "默认分组", {}, failedFile);
  EXPECT_EQ(lastLine(again.out), "成功 0, 重复 0, 失败 5, 跳过 1");
  EXPECT_EQ(again.status, kCopySomeFailed);
}

// Whatever was pasted, the report has one line per line that is not blank, in the order pasted,
// and the counts add up to them.
TEST_F(CopyRunTest, EveryPastedLineGetsExactlyOneLine) {
  const std::string text = "https://item.taobao.com/item.htm?ali_refid=x&id=1\n"
                           "https://item.taobao.com/item.htm?ali_refid=x&id=2\n"
                           "\t\n"
                           "https://item.taobao.com/item.htm\n"
                           "http://a.m.taobao.com/index.htm\n" +
                           address(2) + "\t\n" + address(93) + "\n" + address(92) + "\n" + address(94) + "\n";
  const CopyResult result = copy(text);
  EXPECT_EQ(result.status, kCopySomeFailed);
  std::vector<std::string> lines;
  std::istringstream out(result.out);
  // Drops the first column, a row number or "-", because numbering follows the workers. The
  // summary has no tab: find gives npos, adding 1 wraps to 0, and the line is kept whole.
  for (std::string line; std::getline(out, line);) lines.push_back(line.substr(line.find('\t') + 1));
  // Of two lines with the same id the later one is fetched here and the earlier one points to it.
  // "第 6 行" is its place in the pasted text, with the blank third line counted. In the summary, 94
  // is the second duplicate and 92 the one failure.
  const std::vector<std::string> expected = {
      "https://item.taobao.com/item.htm?ali_refid=x&id=1\t保存完成",
      "https://item.taobao.com/item.htm?ali_refid=x&id=2\t重复:同第 6 行",
      "https://item.taobao.com/item.htm\t跳过:不是商品地址",
      "http://a.m.taobao.com/index.htm\t跳过:不是商品地址",
      address(2) + "\t保存完成",
      address(93) + "\t保存完成; 文字编码已修复",
      address(92) + "\t缺少 2 张图片:磁盘空间不足\t商品已保存, 但有 2 张图片没有保存到磁盘 (磁盘空间不足): a.tbi, b.tbi; 再次下载同一地址时会补全",
      address(94) + "\t重复跳过(已补全 2 张图片)",
      "成功 3, 重复 2, 失败 1, 跳过 2",
  };
  EXPECT_EQ(lines, expected) << result.out;
}

TEST_F(CopyRunTest, SetUpErrorsGiveTwoAndChangeNothing) {
  EXPECT_EQ(copy(address(1), "没有这个分组").status, kCopySetupError);
  EXPECT_NE(copy(address(1), "没有这个分组").err.find("没有这个分组"), std::string::npos);
  const CopyResult root = copy(address(1), "所有分组");
  EXPECT_EQ(root.status, kCopySetupError);
  EXPECT_NE(root.err.find("所有分组"), std::string::npos);
  EXPECT_EQ(copy("").status, kCopySetupError);
  // Text without one usable address is a setup error, whereas the same kind of line among usable
  // ones is merely skipped.
  EXPECT_EQ(copy("http://example.com/?id=1").status, kCopySetupError);
  EXPECT_TRUE(stored().empty());
  std::ostringstream out, err;
  // Calls copyItems directly because copy() always passes the existing directory; this one names a
  // directory that was not created.
  EXPECT_EQ(copyItems({dir().file("missing"), "默认分组", ""}, address(1), fakeFetch, {}, out, err), kCopySetupError);
}

// One interrupt stops the run and keeps what was fetched; a second one before the end discards
// what was not yet stored. Products are saved at the end of the run (the default).
TEST_F(CopyRunTest, OneInterruptKeepsWhatWasFetchedASecondDiscardsIt) {
  for (const int interruptsGiven : {1, 2}) {
    dirHolder = std::make_unique<test::TempDir>();
    // One thread and a 5 ms fetch make 200 items take about a second, which leaves time for the
    // interrupt to arrive before the list is done. The ids from 101 up stay clear of the failing
    // ones.
    test::writeFile(dir().file("Config.ini"), "[Set]\r\nThread=1\r\n");
    std::string addresses;
    for (int id = 101; id <= 300; ++id) addresses += address(id) + "\n";
    fetchDelayMs = 5;
    // Without this the second round would start at three or more and be interrupted before its
    // first fetch.
    fetchCount = 0;
    const CopyResult result =
        copy(addresses, "默认分组", [&] { return fetchCount >= 3 ? interruptsGiven : 0; });
    fetchDelayMs = 0;
    EXPECT_EQ(result.status, kCopySomeFailed);
    EXPECT_NE(result.out.find("\t未下载:已停止\t"), std::string::npos) << result.out.substr(0, 400);
    const std::size_t kept = stored().size();
    if (interruptsGiven == 1) {
      // The count rises as a fetch begins, so the third may still be running when the interrupt is
      // seen. Expecting three products means that such a fetch is finished and kept.
      EXPECT_GE(kept, 3u) << result.err;
      EXPECT_LT(kept, 200u);
      EXPECT_NE(result.out.find("已停止: 已下载的商品已保存\n"), std::string::npos);
      EXPECT_TRUE(lastLine(result.out).starts_with("成功 " + std::to_string(kept) + ",")) << lastLine(result.out);
    } else {
      EXPECT_EQ(kept, 0u);
      EXPECT_NE(result.out.find("已停止: 未保存的商品已放弃\n"), std::string::npos);
      // Tells items that were fetched and then thrown away from those marked "未下载", which were not
      // fetched before the stop.
      EXPECT_NE(result.out.find("\t未保存:已放弃\t"), std::string::npos);
      EXPECT_TRUE(lastLine(result.out).starts_with("成功 0, ")) << lastLine(result.out);
    }
  }
}

}  // namespace
}  // namespace qm::cli
