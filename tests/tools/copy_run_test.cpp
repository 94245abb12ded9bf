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

std::atomic<int> fetchDelayMs{0};
std::atomic<int> fetchCount{0};

// Titles each product after its id; the id 99 answers with an error.
ItemFetch fakeFetch(ProcessState& state, ProgressRows& rows) {
  return [&state, &rows](const std::string& working, int row) {
    ++fetchCount;
    std::this_thread::sleep_for(std::chrono::milliseconds(fetchDelayMs.load()));
    const std::string id = itemListKey(working);
    ProductRecord record;
    std::lock_guard guard(state.workerLock);
    if (state.productList.listsItemId(id)) {
      rows.setRowStatus(row, "重复跳过");
      return record;
    }
    if (id == "99") {
      rows.setRowStatus(row, "500-no such item");
      return record;
    }
    record[Slot::title] = "商品" + id;
    record[Slot::item_id] = id;
    rows.setRowStatus(row, "下载完毕");
    return record;
  };
}

struct CopyResult {
  int status;
  std::string out;
  std::string err;
};

class CopyRunTest : public ::testing::Test {
 protected:
  CopyResult copy(const std::string& addresses, const std::string& group = "默认分组", std::function<bool()> stop = {}) {
    std::ostringstream out, err;
    const int status = copyItems({dir().str(), group, ""}, addresses, fakeFetch, stop, out, err);
    return {status, out.str(), err.str()};
  }
  std::vector<std::string> stored() {
    ProductStore store(AppPaths::fromRunDirectory(dir().str()).databaseFile);
    EXPECT_FALSE(store.open().has_value());
    return test::titlesUnder(store, "默认分组");
  }
  test::TempDir& dir() { return *dirHolder; }
  std::unique_ptr<test::TempDir> dirHolder = std::make_unique<test::TempDir>();
};

TEST_F(CopyRunTest, StoresEveryItemThenSkipsThemAllTheSecondTime) {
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
    EXPECT_NE(first.out.find("共 20 件商品: 保存完成 20, 重复跳过 0, 未保存 0"), std::string::npos) << first.out;
    EXPECT_EQ(test::readFile(dir().file("List.txt")).substr(0, address(1).size() + 2), address(1) + "\r\n");

    const CopyResult second = copy(addresses);
    EXPECT_EQ(second.status, kCopyAllStored) << second.err;
    EXPECT_EQ(stored().size(), 20u);
    EXPECT_NE(second.out.find("共 20 件商品: 保存完成 0, 重复跳过 20, 未保存 0"), std::string::npos) << second.out;
  }
}

TEST_F(CopyRunTest, AnItemNotStoredGivesOne) {
  const CopyResult result = copy(address(1) + "\n" + address(99));
  EXPECT_EQ(result.status, kCopySomeFailed);
  EXPECT_NE(result.out.find(address(99) + "\t500-no such item\n"), std::string::npos) << result.out;
  EXPECT_EQ(stored(), std::vector<std::string>{"商品1"});
}

TEST_F(CopyRunTest, SetUpErrorsGiveTwoAndChangeNothing) {
  EXPECT_EQ(copy(address(1), "没有这个分组").status, kCopySetupError);
  EXPECT_NE(copy(address(1), "没有这个分组").err.find("没有这个分组"), std::string::npos);
  EXPECT_EQ(copy("").status, kCopySetupError);
  EXPECT_EQ(copy("http://example.com/?id=1").status, kCopySetupError);
  EXPECT_TRUE(stored().empty());
  std::ostringstream out, err;
  EXPECT_EQ(copyItems({dir().file("missing"), "默认分组", ""}, address(1), fakeFetch, {}, out, err), kCopySetupError);
}

TEST_F(CopyRunTest, AStopKeepsWhatWasStoredAtOnceAndReportsTheRest) {
  test::writeFile(dir().file("Config.ini"), "[Set]\r\nOnSaveData=1\r\nThread=1\r\n");
  std::string addresses;
  for (int id = 101; id <= 300; ++id) addresses += address(id) + "\n";
  fetchDelayMs = 5;
  fetchCount = 0;
  const CopyResult result = copy(addresses, "默认分组", [] { return fetchCount >= 3; });
  EXPECT_EQ(result.status, kCopySomeFailed);
  EXPECT_NE(result.out.find("\t未开始\n"), std::string::npos) << result.out;
  // Whatever was stored before the stop stays, and the report counts it.
  const std::size_t kept = stored().size();
  fetchDelayMs = 0;
  EXPECT_GE(kept, 3u) << result.out.substr(result.out.size() - 200) << result.err;
  EXPECT_LT(kept, 200u);
  EXPECT_NE(result.out.find("保存完成 " + std::to_string(kept) + ","), std::string::npos) << result.out;
}

}  // namespace
}  // namespace qm::cli
