/*
 * Runs clearAll against a real product store in a temporary folder, with recording doubles in
 * place of the message boxes and the busy panel. The fixture opens the store with one product in
 * it, and each test adds picture folders before it clears. The tests follow three ways through:
 * the question is cancelled, the deletion succeeds, or the database cannot be deleted. The outcome
 * is read from the recorded messages and panel calls, from the folders on disk and from whether
 * the store is open.
 */
#include "product/clear_all_data.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/recording_busy_panel.h"
#include "support/recording_desktop.h"
#include "support/temp_dir.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

using test::RecordingBusyPanel;

const std::string kQuestion = "执行此操作将删除软件所有下载的数据，请慎重！\r\n\r\n删除后不可恢复,是否确定要删除?";
// The show and hide texts differ, and the list is compared whole, so both texts and their order
// count.
const std::vector<std::string> kPanelCalls = {"show 正在删除数据,请稍后....", "hide 数据导出中...请稍后..."};

struct ClearAllFixture : ::testing::Test {
  test::TempDir dir;
  // The path comes from dir, so dir has to be declared before store.
  ProductStore store{dir.file("Ydata.db")};
  test::RecordingDesktop desktop;
  RecordingBusyPanel panel;

  void SetUp() override {
    ASSERT_FALSE(store.open().has_value());
    ASSERT_EQ(store.write("insert into 商品数据(宝贝名称) values(?)", {"商品"}), "");
  }
  // The picture lies one level down, so removing the folder has to be recursive.
  void makeFolder(const std::string& name) {
    fs::create_directories(dir.path() / name / "女装");
    test::writeFile((dir.path() / name / "女装" / "a.tbi").string(), "picture");
  }
  bool clear() { return clearAll(store, dir.str(), desktop, panel); }
};

TEST_F(ClearAllFixture, CancelKeepsEverything) {
  makeFolder("images");
  desktop.answerNext(MessageAnswer::Cancel);
  EXPECT_FALSE(clear());
  ASSERT_EQ(desktop.messages().size(), 1u);
  const Message question = desktop.messages()[0];
  EXPECT_EQ(question.text, kQuestion);
  EXPECT_EQ(question.icon, MessageIcon::Question);
  EXPECT_EQ(question.buttons, MessageButtons::OkCancel);
  EXPECT_EQ(question.defaultAnswer, std::optional<MessageAnswer>(MessageAnswer::Cancel));  // Enter keeps the data
  EXPECT_TRUE(panel.calls().empty());
  EXPECT_TRUE(fs::exists(dir.path() / "images"));
  EXPECT_EQ(store.query("select * from 商品数据").rowCount(), 1u);
}

TEST_F(ClearAllFixture, DeletesDatabaseAndPictureFoldersInAnyCaseThenReopensEmpty) {
  // The empty list at the end covers clearing when there is no picture folder at all.
  const std::vector<std::vector<std::string>> layouts = {{"images"}, {"images", "Img"}, {"IMAGES", "img"}, {}};
  for (const auto& folders : layouts) {
    for (const std::string& folder : folders) makeFolder(folder);
    makeFolder("Other");
    // The two messages are counted per round, so each round needs a desktop without earlier ones;
    // the shared panel is emptied for the same reason.
    test::RecordingDesktop fresh;
    panel.clear();
    EXPECT_TRUE(clearAll(store, dir.str(), fresh, panel));
    const std::vector<Message> shown = fresh.messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "清空数据完成!");
    EXPECT_EQ(shown[1].icon, MessageIcon::Information);
    EXPECT_EQ(panel.calls(), kPanelCalls);
    for (const std::string& folder : folders) EXPECT_FALSE(fs::exists(dir.path() / folder)) << folder;
    EXPECT_TRUE(fs::exists(dir.path() / "Other" / "女装" / "a.tbi"));
    ASSERT_TRUE(store.isOpen());
    EXPECT_EQ(store.query("select * from 商品数据").rowCount(), 0u);
    // This row is also what the next round has to delete, as the fixture's own row went in the
    // first.
    ASSERT_EQ(store.write("insert into 商品数据(宝贝名称) values(?)", {"新"}), "");
    // Deleting the rows alone would not pass: numbers are not reused, so after the fixture's
    // product 1 the new one would get 2.
    EXPECT_EQ(store.query("select 编号 from 商品数据").field(0), "1");  // a new database numbers from 1
  }
}

TEST_F(ClearAllFixture, ADatabaseThatCannotBeDeletedReportsTheErrorAndLeavesTheStoreClosed) {
  makeFolder("images");
  // With the file already gone, the deletion inside clearAll has nothing to delete and takes the
  // error path.
  store.close();
  fs::remove(store.databaseFile());
  EXPECT_FALSE(clear());
  const std::vector<Message> shown = desktop.messages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].text, "清空数据时发生错误,请关闭软件后重新打开软件!");
  EXPECT_EQ(shown[1].icon, MessageIcon::Error);
  EXPECT_EQ(panel.calls(), kPanelCalls);
  EXPECT_FALSE(store.isOpen());
  // The folder survives because a failed database deletion ends the clearing before the pictures
  // are touched.
  EXPECT_TRUE(fs::exists(dir.path() / "images"));
}

}  // namespace
}  // namespace qm
