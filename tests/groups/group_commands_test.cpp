#include "groups/group_commands.h"

#include "app/command_wiring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "support/busy_job.h"
#include "support/recording_busy_panel.h"
#include "support/run_directory.h"
#include "support/stored_products.h"
#include "base/folder_name.h"
#include "product/product_table.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

struct CommandsFixture : ::testing::Test, test::RunDirectory {
  GroupTree& tree = state.groupTree;
  GroupCommands commands{groupCommandTargets(state), desktop};

  CommandsFixture() {
    // A top-level "默认分组-a-b" shares its key with a-b below 默认分组.
    std::vector<TreeItemRecord> records;
    for (const auto& [name, level] : std::vector<std::pair<std::string, int>>{
             {"所有分组", 1}, {"默认分组", 2}, {"a-b", 3}, {"sub", 4}, {"other", 3}, {"默认分组-a-b", 1}})
      records.push_back({name, 0, 0, 0, 0, level});
    EXPECT_TRUE(tree.replaceWith(records));
    EXPECT_EQ(test::storeProducts(state.productStore, {{"p1", "默认分组"}, {"p2", "默认分组-a-b"},
                                                      {"p3", "默认分组-a-b-sub"}, {"p4", "默认分组-other"}}), "");
    state.started = true;
  }
  int find(const std::string& name) const {
    for (int i = 0; i < tree.count(); ++i)
      if (tree.item(i).name == name) return i;
    return -1;
  }
  void select(const std::string& name) { tree.select(find(name)); }
  std::vector<std::string> under(const std::string& key) { return test::titlesUnder(state.productStore, key); }
  void makePictureFolder(const std::string& key) { fs::create_directories(fs::path(state.paths.imagesDirectory) / key); }
  bool pictureFolder(const std::string& key) { return fs::is_directory(fs::path(state.paths.imagesDirectory) / key); }
  // The products listed under the group named `name` in the tree a new start reads from the file.
  std::vector<std::string> underAfterRestart(const std::string& name) {
    GroupTree restarted;
    restarted.bind(desktop, state.paths.groupFile);
    EXPECT_TRUE(restarted.load());
    for (int i = 0; i < restarted.count(); ++i)
      if (restarted.item(i).name == name) return under(restarted.groupKey(i));
    ADD_FAILURE() << "no group " << name << " after the restart";
    return {};
  }
};

TEST_F(CommandsFixture, SelectingAGroupListsItsProductsExceptDuringADownload) {
  select("默认分组");
  EXPECT_EQ(state.currentGroupKey.get(), "默认分组");
  EXPECT_EQ(state.productList.rows()->size(), 1u);

  state.run.downloading = true;
  select("other");
  EXPECT_EQ(state.currentGroupKey.get(), "默认分组");
  EXPECT_EQ(state.productList.rows()->row(0).title, "p1");
  state.run.downloading = false;

  tree.select(-1);
  EXPECT_EQ(state.currentGroupKey.get(), "");
  EXPECT_EQ(state.productList.rows()->row(0).title, "p1");  // the list keeps its rows
}

TEST_F(CommandsFixture, RenamingMovesTheProductsAndPictureFoldersOfTheBranch) {
  makePictureFolder("默认分组");
  makePictureFolder("默认分组-a-b-sub");
  select("默认分组");
  ASSERT_TRUE(commands.finishNameEdit(find("默认分组"), "X"));
  EXPECT_EQ(tree.item(1).name, "X");
  EXPECT_EQ(under("X"), std::vector<std::string>{"p1"});
  EXPECT_EQ(under("X-other"), std::vector<std::string>{"p4"});
  EXPECT_EQ(under("X-a-b-sub"), std::vector<std::string>{"p3"});
  EXPECT_TRUE(pictureFolder("X") && pictureFolder("X-a-b-sub"));
  EXPECT_FALSE(pictureFolder("默认分组"));
  EXPECT_EQ(state.currentGroupKey.get(), "X");
  // 默认分组-a-b is also the key of the top-level group outside the branch: its products stay.
  EXPECT_EQ(under("默认分组-a-b"), std::vector<std::string>{"p2"});
}

// Descriptions point at their media where they were downloaded: renames leave the media there,
// and deleting the group renamed twice still takes them. p4 was stored before products kept the
// key of their media; "new" is stored as a copy stores it now.
TEST_F(CommandsFixture, DeletingARenamedGroupTakesItsDescriptionMedia) {
  const std::string oldKey = "默认分组-other";
  ProductRecord copied;
  copied[Slot::title] = "new";
  ASSERT_EQ(state.productStore.write(productInsertStatement(), productInsertValues(copied, oldKey)), "");
  std::vector<std::string> media;
  for (const char* title : {"new", "p4"})
    for (bool mobile : {false, true}) {
      media.push_back(state.paths.descriptionMediaFolder(oldKey, productFolderName(title, false), mobile));
      fs::create_directories(media.back());
      test::writeFile(media.back() + "1.jpg", "picture");
    }
  select("other");
  ASSERT_TRUE(commands.finishNameEdit(find("other"), "renamed"));
  ASSERT_TRUE(commands.finishNameEdit(find("renamed"), "again"));
  EXPECT_EQ(under("默认分组-again"), (std::vector<std::string>{"p4", "new"}));
  for (const std::string& folder : media) EXPECT_TRUE(fs::exists(folder + "1.jpg")) << folder;

  desktop.answerNext(MessageAnswer::Yes);
  commands.deleteGroup();
  EXPECT_TRUE(under("默认分组-again").empty());
  for (const std::string& folder : media) EXPECT_FALSE(fs::exists(folder)) << folder;
  EXPECT_FALSE(fs::exists(state.paths.groupMediaFolder(oldKey, false)));
  EXPECT_FALSE(fs::exists(state.paths.groupMediaFolder(oldKey, true)));
}

TEST_F(CommandsFixture, RenamingAGroupWithADashInItsNameGivesTheKeyTheTreeGives) {
  select("a-b");
  ASSERT_TRUE(commands.finishNameEdit(find("a-b"), "c"));
  EXPECT_EQ(under("默认分组-c"), std::vector<std::string>{"p2"});
  EXPECT_EQ(under("默认分组-c-sub"), std::vector<std::string>{"p3"});
  EXPECT_EQ(state.currentGroupKey.get(), "默认分组-c");
}

// Names GBK cannot hold, and a code of GBK's user-defined area, keep their products after the
// tree has been written and read again.
TEST_F(CommandsFixture, RenamedGroupsKeepTheirProductsAcrossARestartWhateverTheirCharacters) {
  const std::string userDefined = gbkToUtf8("\xAA\xA1");
  const std::pair<const char*, std::string> renames[] = {
      {"other", "😀"}, {"a-b", userDefined}, {"sub", "한국어"}, {"默认分组-a-b", "₹"}};
  for (const auto& [from, to] : renames) {
    select(from);
    ASSERT_TRUE(commands.finishNameEdit(find(from), to)) << to;
  }
  ASSERT_TRUE(tree.save());
  EXPECT_EQ(underAfterRestart("😀"), std::vector<std::string>{"p4"});
  EXPECT_EQ(underAfterRestart(userDefined), std::vector<std::string>{"p2"});
  EXPECT_EQ(underAfterRestart("한국어"), std::vector<std::string>{"p3"});
  EXPECT_TRUE(underAfterRestart("₹").empty());
}

// A process killed right after a rename finds the new name with the products it took.
TEST_F(CommandsFixture, AnAcceptedRenameIsInTheFileAtOnce) {
  select("other");
  ASSERT_TRUE(commands.finishNameEdit(find("other"), "renamed"));
  EXPECT_EQ(underAfterRestart("renamed"), std::vector<std::string>{"p4"});
}

TEST_F(CommandsFixture, ANewKeyEqualToAnotherOldKeyDoesNotCollectItsProducts) {
  select("a-b");
  ASSERT_TRUE(commands.finishNameEdit(find("a-b"), "a-b-sub"));  // its child's old key
  EXPECT_EQ(under("默认分组-a-b-sub"), std::vector<std::string>{"p2"});
  EXPECT_EQ(under("默认分组-a-b-sub-sub"), std::vector<std::string>{"p3"});
}

TEST_F(CommandsFixture, RefusedNamesChangeNothing) {
  select("a-b");
  for (const char* name : {"c?", "c:", "a\"b", "", "other"}) {
    EXPECT_FALSE(commands.finishNameEdit(find("a-b"), name)) << name;
    EXPECT_EQ(tree.item(2).name, "a-b");
  }
  const Message characters = desktop.messages().front();
  EXPECT_EQ(characters.text, "分组名请不要使用:/\\<>:|\"");
  EXPECT_EQ(characters.title, "友情提示");
  EXPECT_EQ(under("默认分组-a-b"), std::vector<std::string>{"p2"});

  select("所有分组");  // the root keeps its name
  EXPECT_FALSE(commands.nameEditAllowed());
  EXPECT_FALSE(commands.finishNameEdit(0, "x"));
  commands.renameGroup();
  commands.deleteGroup();
  EXPECT_EQ(tree.count(), 6);
}

// While a long job runs, neither a group, nor products, nor all the data may go: the products
// stored afterwards would belong to no group, an export or a check would lose its rows.
TEST_F(CommandsFixture, NothingIsDeletedWhileLongWorkRuns) {
  for (const LongJob job : {LongJob::Download, LongJob::Export, LongJob::AttributePass, LongJob::Import,
                            LongJob::ListingCheck}) {
    SCOPED_TRACE(static_cast<int>(job));
    select("other");
    test::BusyJob busy(state.jobs.slot(job));
    ASSERT_TRUE(busy.started());
    desktop.answerNext(MessageAnswer::Yes);
    commands.deleteGroup();
    EXPECT_EQ(tree.count(), 6);
    EXPECT_EQ(desktop.messages().back().text, jobRefusal(job, GuardedCommand::DeleteGroup));
    test::RecordingBusyPanel panel;
    desktop.answerNext(MessageAnswer::Yes);
    EXPECT_FALSE(clearAllData(state, desktop, panel));
    EXPECT_EQ(desktop.messages().back().text, jobRefusal(job, GuardedCommand::ClearAll));
    state.productList.setAllChecked(true);
    desktop.answerNext(MessageAnswer::Ok);
    productListCommands(state, desktop).deleteCheckedProducts();
    EXPECT_EQ(desktop.messages().back().text, jobRefusal(job, GuardedCommand::DeleteProducts));
    EXPECT_EQ(under("默认分组-other"), std::vector<std::string>{"p4"});
  }
}

TEST_F(CommandsFixture, DeletingRemovesTheBranchWithItsProductsOnlyOnYes) {
  // p2 and p4 have a picture each in their group's folder.
  const std::string picture(32, 'p');
  for (const char* key : {"默认分组-a-b", "默认分组-other"}) {
    ASSERT_EQ(state.productStore.write("UPDATE 商品数据 SET 宝贝图片=? WHERE 分类=?", {picture, std::string(key)}), "");
    makePictureFolder(key);
    test::writeFile(state.paths.groupPictureFolder(key) + picture + ".tbi", "picture");
  }
  select("a-b");
  desktop.answerNext(MessageAnswer::No);
  commands.deleteGroup();
  // The question names what goes with the group: p2, and p3 of its sub-group.
  EXPECT_EQ(desktop.messages().back().text, "您确定要删除当前分组及其所有子分组吗？\r\n将同时删除 2 件商品 (含子分组)");
  EXPECT_EQ(tree.count(), 6);
  EXPECT_EQ(under("默认分组-a-b-sub"), std::vector<std::string>{"p3"});
  EXPECT_TRUE(pictureFolder("默认分组-a-b"));

  desktop.answerNext(MessageAnswer::Yes);
  commands.deleteGroup();
  EXPECT_EQ(find("a-b"), -1);
  EXPECT_EQ(find("sub"), -1);
  EXPECT_TRUE(under("默认分组-a-b").empty());
  EXPECT_TRUE(under("默认分组-a-b-sub").empty());
  EXPECT_EQ(under("默认分组-other"), std::vector<std::string>{"p4"});
  EXPECT_FALSE(pictureFolder("默认分组-a-b"));  // its pictures went with it
  EXPECT_TRUE(fs::exists(state.paths.groupPictureFolder("默认分组-other") + picture + ".tbi"));
  GroupTree saved;
  saved.bind(desktop, state.paths.groupFile);
  ASSERT_TRUE(saved.load());
  EXPECT_EQ(saved.count(), 4);  // saved at once
  EXPECT_EQ(state.currentGroupKey.get(), "默认分组");  // the parent is selected and listed
}

TEST_F(CommandsFixture, AddingSavesAtOnceAndListsTheEmptyGroup) {
  select("other");
  commands.addGroup();
  EXPECT_EQ(state.currentGroupKey.get(), "默认分组-other-新分组1");
  EXPECT_EQ(state.productList.rows()->size(), 0u);
  GroupTree saved;
  saved.bind(desktop, state.paths.groupFile);
  ASSERT_TRUE(saved.load());
  EXPECT_EQ(saved.count(), 7);
}

TEST_F(CommandsFixture, ADatabaseErrorKeepsTheGroupAndItsProducts) {
  select("a-b");
  state.productStore.close();
  desktop.answerNext(MessageAnswer::Yes);
  commands.deleteGroup();
  EXPECT_NE(find("a-b"), -1);
  EXPECT_EQ(desktop.messages().back().text, "删除数据库数据出错,请重试或者关闭软件后重新在试!");
  EXPECT_EQ(desktop.messages().back().icon, MessageIcon::None);

  EXPECT_FALSE(commands.finishNameEdit(find("a-b"), "c"));
  EXPECT_EQ(desktop.messages().back().text, "修改分组失败,请重试,或者关闭软件后在试!");
  EXPECT_EQ(tree.item(find("a-b")).name, "a-b");
}

}  // namespace
}  // namespace qm
