/*
 * Checks the product list as a view of the stored products: a fill names a group and an order, and
 * the tests then read the rows, the values kept beside them, the ticks and the caption. Rows and
 * side values are matched by index, so both are read from one rows() result, which a later fill
 * does not mix with its own. Ticks follow products through a refill of the same group and are
 * dropped when another group is shown. The last test fills from several threads while another one
 * reads.
 */
#include "productlist/product_list.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/run_directory.h"
#include "support/stored_products.h"

namespace qm {
namespace {

// The constructor stores products but fills nothing, so each test chooses its own group and order.
struct ListFixture : ::testing::Test, test::RunDirectory {
  ProductList& list = state.productList;

  ListFixture() {
    // In group g the stored order is b, c, a, the title order a, b, c and the price order c, a, b.
    // All three differ, so no test can pass by showing the wrong one.
    EXPECT_EQ(test::storeProducts(state.productStore,
                                  {{"b", "g", "100", "id-b", "颜色:红"}, {"c", "g", "9.5", "id-c"}, {"a", "g", "10", "id-a"},
                                   {"elsewhere", "h", "1", "id-x"}}),
              "");
  }
  // Takes rows() once and reads every row from that result; the member pointer picks the column.
  std::vector<std::string> column(std::string ProductRow::*field) const {
    std::vector<std::string> out;
    const auto rows = list.rows();
    for (std::size_t r = 0; r < rows->size(); ++r) out.push_back(rows->row(r).*field);
    return out;
  }
};

TEST_F(ListFixture, AFillShowsTheGroupsRowsWithTheirStoredValuesBeside) {
  // The caption carries no count before the first fill; after it the count is shown even when it
  // is 0.
  EXPECT_EQ(list.titleColumnCaption(), "宝贝名称");
  list.fill({"g", ProductOrder::Stored});
  EXPECT_EQ(list.titleColumnCaption(), "宝贝标题[3]");
  EXPECT_EQ(column(&ProductRow::title), (std::vector<std::string>{"b", "c", "a"}));
  const auto rows = list.rows();
  // Only b was stored with a property text, so only its row has attributes.
  EXPECT_TRUE(rows->row(0).hasAttributes);
  EXPECT_FALSE(rows->row(1).hasAttributes);
  EXPECT_EQ(rows->data().itemIds, (std::vector<std::string>{"id-b", "id-c", "id-a"}));
  EXPECT_EQ(rows->data().numbers, (std::vector<std::string>{"1", "2", "3"}));
  // The search covers the rows shown, so an id stored in group h is not found while g is listed.
  EXPECT_TRUE(list.listsItemId("id-a"));
  EXPECT_FALSE(list.listsItemId("id-x"));

  list.fill({"nothing here", ProductOrder::Stored});
  EXPECT_EQ(list.titleColumnCaption(), "宝贝标题[0]");
  // No group means every stored product: three from g and one from h.
  list.fill({std::nullopt, ProductOrder::Stored});
  EXPECT_EQ(list.rows()->size(), 4u);
  list.fill({"g' OR '1'='1", ProductOrder::Stored});  // a key is a value, never SQL
  EXPECT_EQ(list.rows()->size(), 0u);
}

TEST_F(ListFixture, HeaderClicksSortInTheSharedDirectoryKeepingRowDataWithItsRow) {
  struct Click { int column; std::vector<std::string> titles; };
  // Both columns share one direction, which flips at each sort: price up, titles down, price up,
  // titles down. A direction kept per column would give titles ascending at the second click.
  const Click clicks[] = {
      {2, {"c", "a", "b"}},  // 9.5, 10, 100: by number, not as text
      {1, {"c", "b", "a"}},  // the direction flipped: titles descending
      {2, {"c", "a", "b"}},  // and back
      {1, {"c", "b", "a"}},
  };
  EXPECT_FALSE(list.sortByColumn(3, "g"));
  for (const Click& click : clicks) {
    ASSERT_TRUE(list.sortByColumn(click.column, "g"));
    EXPECT_EQ(column(&ProductRow::title), click.titles);
  }
  list.sortByColumn(1, "g");  // ascending titles
  list.sortByColumn(2, "g");  // then price descending
  EXPECT_EQ(column(&ProductRow::price), (std::vector<std::string>{"100", "10", "9.5"}));
  const auto rows = list.rows();
  // Each id was stored as "id-" plus the title, so an id left behind by a sort shows up here.
  for (std::size_t r = 0; r < rows->size(); ++r) EXPECT_EQ(rows->data().itemIds[r], "id-" + rows->row(r).title);
}

TEST_F(ListFixture, TitlesSortInPinyinOrderWithoutRegardToCase) {
  // By code point 苹果 (U+82F9) would precede 阿胶 (U+963F), and Banana would precede apple. The
  // expected order therefore fails under a plain byte comparison.
  ASSERT_EQ(test::storeProducts(state.productStore, {{"Banana", "zh", "1", "1"}, {"apple", "zh", "1", "2"},
                                                     {"苹果", "zh", "1", "3"}, {"阿胶", "zh", "1", "4"},
                                                     {"香蕉", "zh", "1", "5"}, {"Zebra", "zh", "1", "6"}}),
            "");
  // Chinese titles come before Latin ones in the Chinese order.
  const std::vector<std::string> ascending = {"阿胶", "苹果", "香蕉", "apple", "Banana", "Zebra"};
  list.fill({"zh", ProductOrder::TitleAscending});
  EXPECT_EQ(column(&ProductRow::title), ascending);
  list.fill({"zh", ProductOrder::TitleDescending});
  EXPECT_EQ(column(&ProductRow::title), std::vector<std::string>(ascending.rbegin(), ascending.rend()));
}

TEST_F(ListFixture, ChecksAreReadInRowOrderAndSurviveRefillsOfTheSameGroupOnly) {
  list.fill({"g", ProductOrder::Stored});
  // Ticked as 2 and then 0, so the result shows row order and not the order of ticking.
  list.rows()->setChecked(2, true);
  list.rows()->setChecked(0, true);
  CheckedRows checked = list.checkedRows(true);
  EXPECT_EQ(checked.titles, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(checked.rows, (std::vector<std::size_t>{0, 2}));
  EXPECT_EQ(checked.numbers, (std::vector<std::string>{"1", "3"}));
  EXPECT_TRUE(list.checkedRows(false).rows.empty());

  // A sort moves the ticks with their products.
  list.fill({"g", ProductOrder::PriceAscending});  // c 9.5, a 10, b 100
  EXPECT_EQ(list.checkedRows(false).titles, (std::vector<std::string>{"a", "b"}));
  // The order shown belongs to the group that is filled; for another group the answer is the
  // stored order.
  EXPECT_EQ(list.orderOf("g"), ProductOrder::PriceAscending);
  EXPECT_EQ(list.orderOf("h"), ProductOrder::Stored);
  list.fill({"g", ProductOrder::Stored});
  EXPECT_EQ(list.checkedRows(false).titles, (std::vector<std::string>{"b", "a"}));

  // Another group starts unticked, and so does the first group after it.
  list.fill({"h", ProductOrder::Stored});
  EXPECT_TRUE(list.checkedRows(false).titles.empty());
  // Ticking the only row of h first would expose ticks carried over by row index, as row 0 of g
  // would then be ticked.
  list.setAllChecked(true);
  list.fill({"g", ProductOrder::Stored});
  EXPECT_TRUE(list.checkedRows(false).titles.empty());
}

TEST_F(ListFixture, AFailingQueryLeavesTheListEmpty) {
  list.fill({"g", ProductOrder::Stored});
  state.productStore.close();
  // The same fill gave three rows before the store closed, so a count of 0 means the old rows were
  // cleared.
  list.fill({"g", ProductOrder::Stored});
  EXPECT_EQ(list.titleColumnCaption(), "宝贝标题[0]");
}

// Fills from several threads while download workers read the item ids: each reader sees one
// whole fill, never a mixture.
TEST_F(ListFixture, ConcurrentFillsReplaceTheRowsAsOneUnit) {
  // Two threads fill h, with one row, and one fills g, with three. The reader may therefore see 1
  // or 3, or 0 before the first fill; any other size would be a mixture.
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([this, t] {
      for (int i = 0; i < 30; ++i) list.fill({t % 2 ? "g" : "h", ProductOrder::Stored});
    });
  threads.emplace_back([this] {
    for (int i = 0; i < 300; ++i) {
      const auto rows = list.rows();
      ASSERT_EQ(rows->data().itemIds.size(), rows->size());
      ASSERT_TRUE(rows->size() == 0 || rows->size() == 1 || rows->size() == 3);
      // This reads the list afresh and may meet a later fill than the rows held above, so its
      // answer is not checked.
      list.listsItemId("id-a");
    }
  });
  // The threads use this fixture and must end before it does; destroying a std::thread that was
  // not joined ends the program.
  for (std::thread& thread : threads) thread.join();
}

}  // namespace
}  // namespace qm
