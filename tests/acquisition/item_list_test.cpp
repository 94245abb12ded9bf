#include "acquisition/item_list.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

std::vector<std::string> workingAddresses(const std::vector<ItemEntry>& entries) {
  std::vector<std::string> addresses;
  for (const ItemEntry& entry : entries) {
    EXPECT_EQ(entry.shownAddress, entry.workingAddress);
    EXPECT_TRUE(entry.first.empty());
    addresses.push_back(entry.workingAddress);
  }
  return addresses;
}

struct ListCase {
  const char* name;
  std::string text;
  std::vector<std::string> expected;
};

TEST(ItemListTest, NormalisesFiltersAndKeepsTheLastLineOfEachItem) {
  const ListCase cases[] = {
      {"capitals and spaces", "  HTTP://Item.TAOBAO.com/item.htm?ID=7  \r\n", {"http://item.taobao.com/item.htm?id=7"}},
      {"no http", "item.taobao.com/item.htm?id=7\r\n7\r\nhttp://detail.tmall.com/item.htm?id=8", {"http://detail.tmall.com/item.htm?id=8"}},
      {"not a marketplace", "http://example.com/item.htm?id=9\r\n\r\n", {}},
      {"same item, later line wins at its place",
       "http://item.taobao.com/item.htm?id=1&spm=x\r\nhttp://item.taobao.com/item.htm?id=2\r\nhttp://item.taobao.com/item.htm?id=1",
       {"http://item.taobao.com/item.htm?id=2", "http://item.taobao.com/item.htm?id=1"}},
      {"two without id= share the empty key",
       "http://tw.taobao.com/item/1.htm\r\nhttp://item.taobao.com/item.htm?id=3\r\nhttp://tw.taobao.com/item/2.htm",
       {"http://item.taobao.com/item.htm?id=3", "http://tw.taobao.com/item/2.htm"}},
      {"one item with and without its page anchor", "http://item.taobao.com/item.htm?id=6\r\nhttp://item.taobao.com/item.htm?id=6#detail",
       {"http://item.taobao.com/item.htm?id=6#detail"}},
      {"lone line feeds", "http://item.taobao.com/item.htm?id=4\nhttp://item.taobao.com/item.htm?id=5\n",
       {"http://item.taobao.com/item.htm?id=4", "http://item.taobao.com/item.htm?id=5"}},
  };
  for (const ListCase& c : cases) EXPECT_EQ(workingAddresses(normaliseItemList(c.text)), c.expected) << c.name;
}

TEST(ItemListTest, KeyIsTheTextBetweenTheFirstIdAndTheNextAmpersand) {
  EXPECT_EQ(itemListKey("http://a.taobao.com/i.htm?id=42"), "42");
  EXPECT_EQ(itemListKey("http://a.taobao.com/i.htm?spm=1&id=42&ns=1"), "42");
  EXPECT_EQ(itemListKey("http://a.taobao.com/i.htm?itemid=5&id=6"), "5");
  EXPECT_EQ(itemListKey("http://a.taobao.com/item/42.htm"), "");
}

TEST(ItemListTest, ListFileHoldsTheAddressesInGbkWithCrLf) {
  test::TempDir dir;
  const std::string file = dir.file("List.txt");
  test::writeFile(file, "an earlier, longer list that must be replaced as a whole\r\n");
  const auto entries = buildItemList("http://item.taobao.com/item.htm?id=1&q=女装\r\nhttp://item.taobao.com/item.htm?id=2", file);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(test::readFile(file),
            "http://item.taobao.com/item.htm?id=1&q=" + utf8ToGbk("女装") + "\r\nhttp://item.taobao.com/item.htm?id=2\r\n");
  EXPECT_EQ(test::readFile(file).find("\xe5"), std::string::npos);  // no UTF-8 bytes left
}

TEST(ItemListTest, AListFileThatCannotBeWrittenDoesNotStopTheList) {
  test::TempDir dir;
  const auto entries = buildItemList("http://item.taobao.com/item.htm?id=1", dir.file("missing/List.txt"));
  EXPECT_EQ(entries.size(), 1u);
}

TEST(ItemListTest, StartChecks) {
  struct Case { std::string text; std::string message; };
  const Case cases[] = {
      {"", "请输入店铺地址或者类目地址"},
      {"http://example.com/item.htm?id=1", "您输入的地址不正确!"},
      {"7", "您输入的地址不正确!"},
      {"http://item.taobao.com/item.htm?id=1", ""},
      {"http://detail.tmall.com/item.htm?id=1", ""},
      {"HTTP://ITEM.TAOBAO.COM/ITEM.HTM?ID=1", ""},
      {"http://detail.tmall.hk/item.htm?id=1", "您输入的地址不正确!"},
  };
  for (const Case& c : cases) EXPECT_EQ(startCheckMessage(c.text, "tmall.com"), c.message) << c.text;
}

}  // namespace
}  // namespace qm
