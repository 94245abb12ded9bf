/*
 * Pins down how pasted text turns into the list of items to download. The list tests push raw
 * multi-line text through normaliseItemList and look at both of its results: the entries that
 * stay, in order, and the lines set aside with the line that displaced them. The key test ties the
 * list's duplicate rule to the id extraction used when fetching. The last tests cover the
 * surrounding steps: writing the list to disk in GBK, carrying on when that write fails, and the
 * message that decides whether a run may start at all.
 */
#include "acquisition/item_list.h"

#include "acquisition/item_id.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

// Besides collecting the addresses, this checks the state of a fresh entry: shown and working
// address are equal and first is empty. The checks do not abort, so the caller still gets the full
// list to compare.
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
  // When an item repeats, the earlier line disappears and the later one stays where it stood: ids
  // 1, 2, 1 give 2, 1. Ids in a Taiwan path count as well, so 1.htm and 2.htm remain two items.
  // The anchor is not part of the key, yet it survives in the winning address. A bare number such
  // as 7, or an address without http, is dropped.
  const ListCase cases[] = {
      {"capitals and spaces", "  HTTP://Item.TAOBAO.com/item.htm?ID=7  \r\n", {"http://item.taobao.com/item.htm?id=7"}},
      {"no http", "item.taobao.com/item.htm?id=7\r\n7\r\nhttp://detail.tmall.com/item.htm?id=8", {"http://detail.tmall.com/item.htm?id=8"}},
      {"not a marketplace", "http://example.com/item.htm?id=9\r\n\r\n", {}},
      {"same item, later line wins at its place",
       "http://item.taobao.com/item.htm?id=1&spm=x\r\nhttp://item.taobao.com/item.htm?id=2\r\nhttp://item.taobao.com/item.htm?id=1",
       {"http://item.taobao.com/item.htm?id=2", "http://item.taobao.com/item.htm?id=1"}},
      {"Taiwan addresses carry their id in the path",
       "http://tw.taobao.com/item/1.htm\r\nhttp://item.taobao.com/item.htm?id=3\r\nhttp://tw.taobao.com/item/2.htm",
       {"http://tw.taobao.com/item/1.htm", "http://item.taobao.com/item.htm?id=3", "http://tw.taobao.com/item/2.htm"}},
      {"one item with and without its page anchor", "http://item.taobao.com/item.htm?id=6\r\nhttp://item.taobao.com/item.htm?id=6#detail",
       {"http://item.taobao.com/item.htm?id=6#detail"}},
      {"lone line feeds", "http://item.taobao.com/item.htm?id=4\nhttp://item.taobao.com/item.htm?id=5\n",
       {"http://item.taobao.com/item.htm?id=4", "http://item.taobao.com/item.htm?id=5"}},
      {"blanks of every kind around a line", "\t\u3000\u00a0http://item.taobao.com/item.htm?id=4\u200b\t\r\n",
       {"http://item.taobao.com/item.htm?id=4"}},
  };
  for (const ListCase& c : cases)
    EXPECT_EQ(workingAddresses(normaliseItemList(c.text, "tw.taobao.com")), c.expected) << c.name;
}

// Every pasted form of an address: the key the list gives it is the id the fetch asks for, and a
// line with no id is set aside on its own, never merged with another.
TEST(ItemListTest, KeyIsTheItemIdTheFetchUses) {
  // The parameter name must match as a whole. ali_refid=x, priceTId=abc and skuId=9 all end in
  // "id" and stand before the real parameter, so a plain search for "id=" that ignores case would
  // return x, abc or 9 instead of 42. Full-width punctuation and digits count as their ASCII
  // forms, and blanks around the value are removed.
  const struct {
    std::string address;
    std::string key;
  } cases[] = {
      {"https://item.taobao.com/item.htm?spm=1&id=42&ns=1", "42"},
      {"https://item.taobao.com/item.htm?ali_refid=x&id=42", "42"},
      {"https://item.taobao.com/item.htm?priceTId=abc&id=42", "42"},
      {"https://item.taobao.com/item.htm?skuId=9&id=42", "42"},
      {"https://item.taobao.com/item.htm?itemid=5", ""},
      {"https://item.taobao.com/item.htm\uff1fid\uff1d\uff14\uff12", "42"},
      {"https://item.taobao.com/item.htm?a=1\uff06id=42", "42"},
      {"https://item.taobao.com/item.htm?id=42\t", "42"},
      {"https://item.taobao.com/item.htm?id=\u300042\u00a0&x=1", "42"},
      {"http://tw.taobao.com/item/42.htm", "42"},
      {"http://a.m.taobao.com/i42.htm", "42"},
      {"http://a.m.taobao.com/index.htm", ""},
      {"https://m.tb.cn/h.abc", ""},
  };
  // Both functions face the same expectation, so changing the parsing in only one of them fails
  // here.
  for (const auto& c : cases) {
    EXPECT_EQ(itemListKey(c.address, "tw.taobao.com"), c.key) << c.address;
    EXPECT_EQ(extractItemId(c.address, "tw.taobao.com"), c.key) << c.address;
  }
}

TEST(ItemListTest, EveryLineThatIsNotBlankIsAccountedForOnce) {
  const std::string text =
      "https://item.taobao.com/item.htm?ali_refid=x&id=1\r\n"  // 1: item 1, fetched
      "https://item.taobao.com/item.htm?ali_refid=x&id=2\r\n"  // 2: item 2, a later line lists it
      "\r\n"
      "https://item.taobao.com/item.htm?priceTId=p&id=2\r\n"   // 4: item 2, fetched
      "http://a.m.taobao.com/index.htm\r\n"                    // 5: no id
      "https://item.taobao.com/item.htm\r\n"                   // 6: no id, not merged with 5
      "\u3000\t\r\n"
      "http://tw.taobao.com/item/2.htm\r\n"                    // 8: item 2 again, fetched
      "not an address";                                        // 9
  std::vector<SetAsideLine> aside;
  const std::vector<ItemEntry> entries = normaliseItemList(text, "tw.taobao.com", &aside);
  std::vector<int> entryLines;
  for (const ItemEntry& entry : entries) entryLines.push_back(entry.lineNumber);
  // The nine lines add up: two entries, five set aside and two blank. Blank lines are reported
  // nowhere but still take a number, which is why the last line is 9.
  EXPECT_EQ(entryLines, (std::vector<int>{1, 8}));
  // Must abort on a mismatch, because the loop below indexes expected by the size of aside.
  ASSERT_EQ(aside.size(), 5u);
  const struct {
    int line;
    int sameAs;
  } expected[] = {{2, 8}, {4, 8}, {5, 0}, {6, 0}, {9, 0}};
  for (std::size_t i = 0; i < aside.size(); ++i) {
    EXPECT_EQ(aside[i].lineNumber, expected[i].line) << i;
    EXPECT_EQ(aside[i].sameAsLine, expected[i].sameAs) << i;
  }
  EXPECT_EQ(aside[4].text, "not an address");
}

TEST(ItemListTest, ListFileHoldsTheAddressesInGbkWithCrLf) {
  test::TempDir dir;
  const std::string file = dir.file("List.txt");
  test::writeFile(file, "an earlier, longer list that must be replaced as a whole\r\n");
  const auto entries = buildItemList("http://item.taobao.com/item.htm?id=1&q=女装\r\nhttp://item.taobao.com/item.htm?id=2", "", file);
  ASSERT_EQ(entries.size(), 2u);
  // The last address ends in CR LF too, although the input had no line break after it.
  EXPECT_EQ(test::readFile(file),
            "http://item.taobao.com/item.htm?id=1&q=" + utf8ToGbk("女装") + "\r\nhttp://item.taobao.com/item.htm?id=2\r\n");
  // 0xE5 is the first UTF-8 byte of 女, whose GBK form is C5 AE.
  EXPECT_EQ(test::readFile(file).find("\xe5"), std::string::npos);  // no UTF-8 bytes left
}

TEST(ItemListTest, AListFileThatCannotBeWrittenDoesNotStopTheList) {
  test::TempDir dir;
  // Nothing creates the folder "missing", so opening the file fails while the entries are still
  // returned.
  const auto entries = buildItemList("http://item.taobao.com/item.htm?id=1", "", dir.file("missing/List.txt"));
  EXPECT_EQ(entries.size(), 1u);
}

TEST(ItemListTest, StartChecks) {
  struct Case { std::string text; std::string message; };
  // An empty message means the run may start. Letter case does not matter, and empty input has a
  // message of its own. The host passed in is tmall.com, so the same path under tmall.hk is
  // refused.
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
