/*
 * Checks a group tree from its file bytes up to the questions it asks the user. A tree comes
 * either from bytes composed by a helper, written to a temporary file and loaded, or from name and
 * level pairs handed over in pre-order. The fixture binds that tree to a desktop which records
 * messages and gives prepared answers, and to a listener which keeps the events. The file has to
 * be written before a load, and an answer queued before the call that asks for it. Two tests go
 * through the startup steps with a process state of their own instead.
 */
#include "groups/group_tree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "app/process_state.h"
#include "app/startup_steps.h"
#include "groups/group_commands.h"
#include "app/command_wiring.h"
#include "support/other_user.h"
#include "support/recording_desktop.h"
#include "support/temp_dir.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

// Composes one item as the file holds it: the GBK name, a zero byte and five 32-bit integers with
// the low byte first. A four-character Chinese name takes 8 + 1 + 20 = 29 bytes, so the two
// default groups make 58.
std::string record(const std::string& name, std::uint32_t state, std::uint32_t depth, std::uint32_t image = 0) {
  // The terminator is built by count because a "\0" literal would be read as an empty string and
  // add nothing.
  std::string out = utf8ToGbk(name) + std::string(1, '\0');
  for (std::uint32_t v : {image, image, 0u, state, depth})
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(v >> shift & 0xFF));
  return out;
}

// Keeps the indexes in order of arrival, as they stood at the time of the event; a later insertion
// or removal can shift the item they meant.
struct EditRecorder : GroupTreeListener {
  std::vector<int> edits;
  std::vector<int> selections;
  void nameEditRequested(int index) override { edits.push_back(index); }
  void groupSelected(int index) override { selections.push_back(index); }
};

struct TreeFixture : ::testing::Test {
  test::TempDir dir;
  test::RecordingDesktop desktop;
  GroupTree tree;
  EditRecorder events;
  // Its initialiser uses dir, so dir has to stay declared above it.
  std::string file = dir.file("Category.sdb");

  TreeFixture() {
    tree.bind(desktop, file);
    tree.addListener(&events);
  }
  // Builds a tree from "name/level" pairs in pre-order.
  void build(const std::vector<std::pair<std::string, int>>& items) {
    // Levels count from 1 and may rise by one step at a time, since an item's parent is the
    // nearest earlier one a level above it.
    std::vector<TreeItemRecord> records;
    for (const auto& [name, level] : items) records.push_back({name, 0, 0, 0, 0, level});
    EXPECT_TRUE(tree.replaceWith(records));
  }
  // Gives the first match in pre-order, so a test with duplicate names reaches the earlier item.
  // The -1 for an absent name is also what the tree takes as no group.
  int find(const std::string& name) const {
    for (int i = 0; i < tree.count(); ++i)
      if (tree.item(i).name == name) return i;
    return -1;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (int i = 0; i < tree.count(); ++i) out.push_back(tree.item(i).name);
    return out;
  }
  std::string lastMessage() const { return desktop.messages().empty() ? "" : desktop.messages().back().text; }
};

TEST_F(TreeFixture, ANewTreeIsTheFiftyEightByteFile) {
  ProcessState state{AppPaths::fromRunDirectory(dir.str())};
  startup::loadGroupTree(state, desktop);  // no file: empty
  // True tells that the groups were added; the repeated call at the end returns false because the
  // tree is no longer empty.
  ASSERT_TRUE(startup::addDefaultGroupsIfEmpty(state));
  ASSERT_TRUE(state.groupTree.save());
  const std::string bytes = test::readFile(state.paths.groupFile);
  EXPECT_EQ(bytes.size(), 58u);
  EXPECT_EQ(bytes, record("所有分组", 3, 1) + record("默认分组", 0, 2));
  const std::string groupFileName = std::filesystem::path(state.paths.groupFile).filename().string();
  EXPECT_EQ(test::entryNames(std::filesystem::path(state.paths.groupFile).parent_path()),
            std::vector<std::string>{groupFileName});  // no temporary file left
  EXPECT_FALSE(startup::addDefaultGroupsIfEmpty(state));
}

TEST_F(TreeFixture, DepthsOnlyNeedToAgreeWithEachOther) {
  // Depths 5, 6, 5 describe the same shape as 1, 2, 1: the first item's depth sets the top level
  // and the others are measured from it.
  test::writeFile(file, record("a", 1, 5) + record("b", 0, 6) + record("c", 0, 5));
  ASSERT_TRUE(tree.load());
  const auto shifted = tree.records();
  test::writeFile(file, record("a", 1, 1) + record("b", 0, 2) + record("c", 0, 1));
  ASSERT_TRUE(tree.load());
  EXPECT_EQ(shifted, tree.records());
  EXPECT_EQ(tree.parent(1), 0);
  EXPECT_EQ(tree.children(-1), (std::vector<int>{0, 2}));
}

// Parents, positions and children follow every change of the tree's shape.
TEST_F(TreeFixture, StructureFollowsEveryChange) {
  // Works out parent, row and subtree end afresh from the levels alone and compares them with the
  // tree's own answers, so an index left stale by a change shows up at the step named in the
  // message.
  auto expectStructureMatchesLevels = [this](const char* after) {
    for (int i = 0; i < tree.count(); ++i) {
      int parent = -1;
      // Walks back to the nearest earlier item one level up. A top-level item finds none and keeps
      // -1, which is also the index children() takes for the top level.
      for (int j = i - 1; j >= 0 && parent < 0; --j)
        if (tree.level(j) == tree.level(i) - 1) parent = j;
      EXPECT_EQ(tree.parent(i), parent) << after << " item " << i;
      const std::vector<int>& siblings = tree.children(parent);
      // Guards the indexing in the next check. A failed ASSERT leaves just this lambda, and the
      // test goes on with its next change.
      ASSERT_LT(tree.row(i), static_cast<int>(siblings.size())) << after;
      EXPECT_EQ(siblings[static_cast<std::size_t>(tree.row(i))], i) << after;
      // The end is one past the last descendant: after the first build, item 1 has its children at
      // 2 and 3, so its end is 4.
      int end = i + 1;
      while (end < tree.count() && tree.level(end) > tree.level(i)) ++end;
      EXPECT_EQ(tree.subtreeEnd(i), end) << after << " item " << i;
    }
  };
  build({{"所有分组", 1}, {"默认分组", 2}, {"a", 3}, {"b", 3}, {"c", 2}, {"top", 1}});
  expectStructureMatchesLevels("build");
  EXPECT_EQ(tree.children(find("默认分组")), (std::vector<int>{2, 3}));
  tree.appendItem(find("a"), GroupItem{.name = "a1"});
  expectStructureMatchesLevels("append");
  EXPECT_EQ(tree.children(find("a")), std::vector<int>{find("a1")});
  // Takes a, a1 and b along, which leaves three items: the root at 0, c at 1 and top at 2.
  tree.removeItem(find("默认分组"));
  expectStructureMatchesLevels("remove");
  EXPECT_EQ(tree.children(-1), (std::vector<int>{0, 2}));
  EXPECT_EQ(tree.children(find("所有分组")), std::vector<int>{find("c")});
  tree.clear();
  EXPECT_TRUE(tree.children(-1).empty());
  EXPECT_TRUE(tree.children(5).empty());
}

TEST_F(TreeFixture, LoadThenSaveIsByteIdentical) {
  // Mixes what a rewrite could lose: an empty name, a nonzero image, state bits at both ends of
  // the integer and a return from level 3 to level 1.
  const std::string bytes = record("所有分组", 3, 1) + record("默认分组", 2, 2, 4) + record("子", 0x50000000, 3) +
                            record("", 1, 3) + record("另一组", 0, 2) + record("顶层", 0xF0000000, 1);
  test::writeFile(file, bytes);
  ASSERT_TRUE(tree.load());
  EXPECT_EQ(tree.count(), 6);
  // The state image sits in the top four bits of the state: 0x50000000 shifted right by 28 is 5.
  EXPECT_EQ(tree.item(2).stateImage, 5);
  ASSERT_TRUE(tree.save());
  EXPECT_EQ(test::readFile(file), bytes);
  EXPECT_TRUE(desktop.messages().empty());
}

TEST_F(TreeFixture, ADamagedFileKeepsItsCompleteGroupsIsCopiedAsideAndIsReported) {
  const std::string whole = record("所有分组", 3, 1) + record("默认分组", 0, 2);
  // The first record fills bytes 0 to 28. The second name with its zero byte runs to 37, so 33
  // cuts the name and 50 cuts the integers.
  for (std::size_t length : {std::size_t{33}, std::size_t{50}}) {  // inside the name, inside the integers
    test::writeFile(file, whole.substr(0, length));
    EXPECT_FALSE(tree.load());
    EXPECT_EQ(names(), std::vector<std::string>{"所有分组"});
    EXPECT_EQ(test::readFile(file + ".damaged"), whole.substr(0, length));
    EXPECT_NE(lastMessage().find("分组文件已损坏"), std::string::npos);
  }
  // A link planted at the copy's name is not written through: the copy is refused and told.
  test::writeFile(file + ".precious", "keep");
  // The copy from the loop has to go first, as create_symlink fails on a name that exists.
  std::filesystem::remove(file + ".damaged");
  std::filesystem::create_symlink(file + ".precious", file + ".damaged");
  test::writeFile(file, whole.substr(0, 40));
  EXPECT_FALSE(tree.load());
  EXPECT_EQ(test::readFile(file + ".precious"), "keep");
  EXPECT_NE(lastMessage().find("原文件无法另存"), std::string::npos) << lastMessage();
  // A depth below the top level's ends the tree: what follows is left out, and that is told too.
  test::writeFile(file, record("a", 0, 3) + record("b", 0, 1));
  EXPECT_FALSE(tree.load());
  EXPECT_EQ(names(), std::vector<std::string>{"a"});
}

// The lookup by key finds the item groupKey names so, "所有分组-" parts and "-" in names
// included, and a tree 20,000 deep takes no longer than its size.
TEST_F(TreeFixture, AKeyIsFoundWhereGroupKeyGivesItEvenInADeepTree) {
  // Two keys occur twice: "a" from items 1 and 9, and "a-b-c" from item 3, named b-c, and from
  // item 5, the c below b. The lookup has to give the earlier item.
  std::string bytes = record("所有分组", 3, 1) + record("a", 0, 2) + record("所有分组", 0, 3) + record("b-c", 0, 3) +
                      record("b", 0, 3) + record("c", 0, 4) + record("顶", 0, 1) + record("x所有分组", 0, 2) +
                      record("所有分组-y", 0, 3) + record("a", 0, 1);
  test::writeFile(file, bytes);
  ASSERT_TRUE(tree.load());
  for (int i = 0; i < tree.count(); ++i) {
    int first = 0;
    while (tree.groupKey(first) != tree.groupKey(i)) ++first;
    EXPECT_EQ(tree.indexOfKey(tree.groupKey(i)), first) << tree.groupKey(i);
  }
  EXPECT_EQ(tree.indexOfKey("b"), std::nullopt);
  EXPECT_EQ(tree.indexOfKey("a-"), std::nullopt);

  // The deepest key joins 19,999 names of one letter with 19,998 dashes, 39,997 characters in all,
  // so work repeated per level over the whole key would be felt here.
  constexpr int kDepth = 20000;
  std::string deep = record("所有分组", 3, 1);
  for (int level = 2; level <= kDepth; ++level) deep += record("d", 0, static_cast<std::uint32_t>(level));
  test::writeFile(file, deep);
  ASSERT_TRUE(tree.load());
  ASSERT_EQ(tree.count(), kDepth);
  EXPECT_EQ(tree.indexOfKey(tree.groupKey(kDepth - 1)), kDepth - 1);
  EXPECT_EQ(tree.indexOfKey(tree.groupKey(kDepth - 1) + "-e"), std::nullopt);
}

// Category.sdb left owned by another user (mode 0600 after a run with sudo): the user hears of
// it, and neither a new group nor closing writes the default tree over the file.
TEST_F(TreeFixture, AnUnreadableFileIsReportedAndNeverOverwritten) {
  const std::string bytes = record("所有分组", 3, 1) + record("三千件商品的分组", 0, 2);
  test::writeFile(file, bytes);
  test::openFolderToEveryone(dir.str());
  ASSERT_EQ(chmod(file.c_str(), 0), 0);
  // The result travels back as text, empty for success, and is checked once the other user's run
  // is over. Another user is needed because root reads a file whatever its mode.
  const std::string childFailure = test::runAsOtherUser([this]() -> std::string {
    ProcessState state{AppPaths::fromRunDirectory(dir.str())};
    test::RecordingDesktop seen;
    startup::loadGroupTree(state, seen);
    if (seen.messages().size() != 1 || seen.messages()[0].text.find("读取分组文件失败") != 0) return "not reported";
    if (seen.messages()[0].text.find(file) == std::string::npos) return "the file is not named";
    if (state.groupTree.loaded()) return "counted as loaded";
    startup::addDefaultGroupsIfEmpty(state);  // the window still works with the default groups
    state.started = true;
    GroupCommands commands(groupCommandTargets(state), seen);
    state.groupTree.select(1);
    // Adding a group saves at once, so this is the first of three attempts to write; the file must
    // come through all of them unchanged.
    commands.addGroup();
    if (state.groupTree.save()) return "a save reported success";
    startup::saveGroupTree(state, seen);
    return {};
  });
  EXPECT_EQ(childFailure, "");
  ASSERT_EQ(chmod(file.c_str(), 0600), 0);
  EXPECT_EQ(test::readFile(file), bytes);
}

TEST_F(TreeFixture, KeysDropEveryRootPrefix) {
  build({{"所有分组", 1}, {"默认分组", 2}, {"X", 3}, {"所有分组-x", 2}, {"a", 1}, {"b", 2}, {"a-b", 1}});
  // A key is not unique: b below a and the top-level a-b both give "a-b". The path, unlike the
  // key, keeps the root's name.
  const std::pair<const char*, const char*> cases[] = {
      {"所有分组", "所有分组"}, {"默认分组", "默认分组"}, {"X", "默认分组-X"}, {"所有分组-x", "x"}, {"b", "a-b"}, {"a-b", "a-b"}};
  for (const auto& [name, key] : cases) EXPECT_EQ(tree.groupKey(find(name)), key) << name;
  EXPECT_EQ(tree.groupPath(find("X")), "所有分组-默认分组-X");
  EXPECT_EQ(tree.groupPath(), "");  // nothing selected
  EXPECT_EQ(tree.groupKeyIfNamed(find("X"), "Y"), "默认分组-Y");
  EXPECT_EQ(tree.groupKeyIfNamed(find("默认分组"), "Z"), "Z");
}

TEST_F(TreeFixture, NewGroupsAreNumberedByCountingTheirSiblings) {
  build({{"所有分组", 1}, {"默认分组", 2}, {"新分组1", 3}, {"新分组3", 3}, {"别的", 3}});
  tree.select(find("默认分组"));
  const int added = tree.addGroup(true);
  // Two siblings carry the new-group name, so the number is 2 + 1 = 3 although a 3 exists; the
  // differently named sibling is not counted.
  EXPECT_EQ(tree.item(added).name, "新分组3");  // two counted: the duplicate stands until renamed
  EXPECT_EQ(tree.parent(added), find("默认分组"));
  EXPECT_EQ(tree.selected(), added);
  EXPECT_EQ(events.edits, std::vector<int>{added});

  tree.select(-1);
  const int topLevel = tree.addGroup(true);
  EXPECT_EQ(tree.item(topLevel).name, "新分组1");  // counted against the top-level items
  EXPECT_EQ(tree.level(topLevel), 1);
  tree.select(topLevel);
  EXPECT_EQ(tree.item(tree.addGroup(false)).name, "新分组2");  // as a sibling
}

TEST_F(TreeFixture, NewNamesAreChecked) {
  build({{"所有分组", 1}, {"默认分组", 2}, {"a", 3}, {"b", 3}});
  const int a = find("a");
  tree.select(a);
  struct Case { const char* name; bool accepted; const char* message; };
  const Case cases[] = {
      {"", false, "分组名不能为空，请重新输入..."},
      {"c ", false, "请不要在分组名前后加入空格!"},
      {" c", false, "请不要在分组名前后加入空格!"},
      {"a", false, ""},
      {"b", false, "该分组名已经存在，请换用其它分组名..."},
      {"默认分组", true, ""},  // a name used at another level is free here
      {"c", true, ""},
  };
  for (const Case& c : cases) {
    const std::size_t before = desktop.messages().size();
    EXPECT_EQ(tree.checkNewName(a, c.name), c.accepted) << c.name;
    // A message counts for this case when the list has grown; otherwise the text of an earlier
    // case would be taken for it.
    EXPECT_EQ(desktop.messages().size() > before ? lastMessage() : "", c.message) << c.name;
  }
  EXPECT_EQ(events.edits, std::vector<int>{a});  // only the taken name reopens the editor
  EXPECT_EQ(desktop.messages().back().title, "提示");
}

TEST_F(TreeFixture, DeletingAsksAndRemovesTheWholeBranch) {
  build({{"所有分组", 1}, {"默认分组", 2}, {"a", 3}, {"a1", 4}, {"b", 3}});
  EXPECT_FALSE(tree.deleteGroup(-1, {}));
  EXPECT_EQ(lastMessage(), "请选择欲删除的分组...");

  desktop.answerNext(MessageAnswer::No);
  EXPECT_FALSE(tree.deleteGroup(find("a"), [] { return true; }));
  const Message question = desktop.messages().back();
  EXPECT_EQ(question.text, "您确定要删除当前分组及其所有子分组吗？");
  EXPECT_EQ(question.title, "删除分组？");
  EXPECT_EQ(question.buttons, MessageButtons::YesNo);
  EXPECT_EQ(question.defaultAnswer, MessageAnswer::No);

  desktop.answerNext(MessageAnswer::Yes);
  // The callback has its say after the user's Yes and can still keep the branch.
  EXPECT_FALSE(tree.deleteGroup(find("a"), [] { return false; }));  // the confirmation step refused
  EXPECT_EQ(tree.count(), 5);

  // Selects an item inside the branch whose own parent is deleted too, so the selection has to
  // climb two levels to an item that remains.
  tree.select(find("a1"));
  desktop.answerNext(MessageAnswer::Yes);
  EXPECT_TRUE(tree.deleteGroup(find("a"), [] { return true; }));
  EXPECT_EQ(names(), (std::vector<std::string>{"所有分组", "默认分组", "b"}));
  EXPECT_EQ(tree.selected(), find("默认分组"));  // the selection moved to the surviving parent
}

TEST_F(TreeFixture, ASaveThatCannotWriteIsReported) {
  build({{"所有分组", 1}});
  // Binding again changes the path and leaves the items in memory; the save fails because the
  // folder in the new path does not exist.
  tree.bind(desktop, dir.file("missing-folder/Category.sdb"));
  EXPECT_FALSE(tree.save());
  EXPECT_EQ(desktop.messages().back().icon, MessageIcon::Error);
  EXPECT_NE(lastMessage().find("保存分组文件失败"), std::string::npos);
}

}  // namespace
}  // namespace qm
