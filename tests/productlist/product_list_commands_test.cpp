/*
 * Drives the product list's view, copy, delete and range-check commands over a small stored group,
 * and judges them by the rows shown afterwards, the ticks left on them and what the desktop
 * recorded. The fixture stores the products, makes their group current and only then refills, so
 * each test starts with four rows in stored order. Row numbers count from zero in the order now
 * shown, so a delete or a sort changes which product a number means.
 */
#include "productlist/product_list_commands.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/command_wiring.h"
#include "productlist/advanced_check.h"
#include "support/run_directory.h"
#include "support/stored_products.h"

namespace qm {
namespace {

// Viewing gives this 32-character id the long address form; the two-digit ids of the other rows
// get the short one.
const std::string kLongId(32, '7');

// The base classes are built before the members, so state and desktop exist when list and commands
// bind to them.
struct CommandsFixture : ::testing::Test, test::RunDirectory {
  ProductList& list = state.productList;
  ProductListCommands commands = productListCommands(state, desktop);

  CommandsFixture() {
    // Rows 0 and 2 share the title A and differ in item id, which shows which of the two survives
    // a delete. EXPECT is used because the ASSERT macros return from their function and cannot
    // stand in a constructor.
    EXPECT_EQ(test::storeProducts(state.productStore, {{"A", "g", "1", "11"}, {"B", "g", "1", kLongId},
                                                      {"A", "g", "1", "33"}, {"C", "g", "1", "44"}}),
              "");
    state.currentGroupKey.set("g");
    commands.refill();
  }
  void check(std::initializer_list<std::size_t> rows) {
    for (std::size_t r : rows) list.rows()->setChecked(r, true);
  }
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    const auto rows = list.rows();
    for (std::size_t r = 0; r < rows->size(); ++r) out.push_back(rows->row(r).title);
    return out;
  }
  // The true asks for row indexes as well as titles; with false the rows come back empty.
  std::vector<std::size_t> checkedRows() const { return list.checkedRows(true).rows; }
};

TEST_F(CommandsFixture, ItemAddressesUseTheLongIdFormOnlyForViewing) {
  list.setSelectedRow(1);
  commands.viewSelectedItemPage();
  list.setSelectedRow(0);
  commands.viewSelectedItemPage();
  list.setSelectedRow(9);  // beyond the last row: nothing
  commands.viewSelectedItemPage();
  EXPECT_EQ(desktop.openedAddresses(), (std::vector<std::string>{state.endpoints.itemPage(kLongId, true),
                                                                 state.endpoints.itemPage("11", false)}));
  EXPECT_NE(desktop.openedAddresses()[0].find("/item.htm?item_id=" + kLongId), std::string::npos);

  check({0, 1, 3});
  commands.copyCheckedItemAddresses();
  // Each address ends with a line break, the last one too. The long id that was viewed with true
  // is copied with false.
  EXPECT_EQ(desktop.clipboard(), state.endpoints.itemPage("11", false) + "\r\n" +
                                     state.endpoints.itemPage(kLongId, false) + "\r\n" +
                                     state.endpoints.itemPage("44", false) + "\r\n");
  list.setAllChecked(false);
  // With nothing ticked the clipboard is emptied, not left with the earlier addresses.
  commands.copyCheckedItemAddresses();
  EXPECT_EQ(desktop.clipboard(), "");
}

TEST_F(CommandsFixture, DuplicatesKeepTheFirstRowOfEachTitle) {
  // Titles A, B and A are ticked. Only row 2 repeats a title, so the question counts 1 and the
  // product with id 33 goes.
  check({0, 1, 2});
  commands.deleteDuplicateCheckedProducts();
  EXPECT_EQ(desktop.messages().back().text, "确定删除选中的 1 件商品吗?");
  EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(list.rows()->data().itemIds[0], "11");
  EXPECT_EQ(checkedRows(), (std::vector<std::size_t>{0, 1}));  // the kept products keep their ticks
}

// Every delete asks first, with Cancel as the button Enter presses; Cancel deletes nothing.
TEST_F(CommandsFixture, EveryDeleteAsksAndCancelKeepsTheProducts) {
  struct Case { const char* name; std::function<void()> run; const char* question; };
  const Case cases[] = {
      {"checked", [&] { commands.deleteCheckedProducts(); }, "确定删除选中的 3 件商品吗?"},
      {"selected", [&] { commands.deleteSelectedProduct(); }, "确定删除选中的 1 件商品吗?"},
      {"duplicates", [&] { commands.deleteDuplicateCheckedProducts(); }, "确定删除选中的 1 件商品吗?"},
  };
  // Each command gets a target of its own: three ticked rows, row 1 as the selected one, and one
  // duplicate, since rows 0 and 2 are both A. Cancel leaves ticks and selection alone, so the
  // cases can run one after another on the same rows.
  check({0, 2, 3});
  list.setSelectedRow(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    desktop.answerNext(MessageAnswer::Cancel);
    c.run();
    const Message question = desktop.messages().back();
    EXPECT_EQ(question.text, c.question);
    EXPECT_EQ(question.icon, MessageIcon::Question);
    EXPECT_EQ(question.buttons, MessageButtons::OkCancel);
    EXPECT_EQ(question.defaultAnswer, std::optional<MessageAnswer>(MessageAnswer::Cancel));
    EXPECT_EQ(titles().size(), 4u);
  }
}

TEST_F(CommandsFixture, ARefillAfterADeleteKeepsTheSortShown) {
  // The sort is set on the list itself, so the refill after the delete has to take the order from
  // there. Row 0 is now C, and ticking it removes C.
  list.fill({"g", ProductOrder::TitleDescending});  // C B A A
  check({0});
  commands.deleteCheckedProducts();
  EXPECT_EQ(titles(), (std::vector<std::string>{"B", "A", "A"}));
  state.currentGroupKey.set("other");
  commands.refill();  // another group: its stored order
  EXPECT_EQ(list.rows()->filter().order, ProductOrder::Stored);
}

TEST_F(CommandsFixture, DeletingCheckedRowsNeedsACheckAndRefills) {
  commands.deleteCheckedProducts();
  const Message warning = desktop.messages().back();
  EXPECT_EQ(warning.text, "未选择到欲删除的商品，请在要删除的商品前面打上勾！");
  EXPECT_EQ(warning.title, "Vantrel");
  EXPECT_EQ(warning.icon, MessageIcon::Warning);
  EXPECT_EQ(titles().size(), 4u);

  check({1, 3});
  commands.deleteCheckedProducts();
  EXPECT_EQ(titles(), (std::vector<std::string>{"A", "A"}));

  // Once B and C are gone, row 1 is the second A, with id 33; deleting it must leave id 11.
  list.setSelectedRow(1);
  commands.deleteSelectedProduct();
  EXPECT_EQ(titles(), (std::vector<std::string>{"A"}));
  EXPECT_EQ(list.rows()->data().itemIds[0], "11");
}

TEST_F(CommandsFixture, DatabaseErrorsAreShownAndDeleteNothing) {
  check({0});
  list.setSelectedRow(0);
  // The rows were loaded before the store closed. A refill now would fail and empty the list, so
  // four rows at the end show that none ran.
  state.productStore.close();
  commands.deleteCheckedProducts();
  // Searching backwards from position 0 matches only at the start, so just the fixed opening of
  // the message is compared.
  EXPECT_EQ(desktop.messages().back().text.rfind("删除数据出错!\r\n\r\n", 0), 0u);
  EXPECT_EQ(desktop.messages().back().icon, MessageIcon::None);
  commands.deleteSelectedProduct();
  EXPECT_EQ(desktop.messages().back().text.rfind("删除商品“A”失败！\r\n", 0), 0u);
  EXPECT_EQ(titles().size(), 4u);  // no refill after a failure
}

TEST_F(CommandsFixture, AdvancedCheckTakesARangeCountingFromOne) {
  struct Case { const char* start; const char* end; bool closes; const char* message; std::vector<std::size_t> checked; };
  // The input 2 to 4 ticks rows 1, 2 and 3, as the list counts from zero. "abc" reads as 0, which
  // names no row, so 0 to 1 ticks row 0 alone. The last case starts at the lowest 64-bit number,
  // where subtracting one would overflow and stepping up through every number would practically
  // never finish.
  const Case cases[] = {
      {"", "4", false, "请选输入开始项!", {}},
      {"2", "", false, "请先输入结束项!", {}},
      {"3", "3", false, "结束项不能小于或者等于开始项", {}},
      {"4", "2", false, "结束项不能小于或者等于开始项", {}},
      {"2", "4", true, "", {1, 2, 3}},
      {"3", "99", true, "", {2, 3}},  // rows that do not exist are skipped
      {"abc", "1", true, "", {0}},    // no number counts as 0
      {"-9223372036854775808", "1", true, "", {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + ".." + c.end);
    list.setAllChecked(false);
    list.rows()->setChecked(0, true);  // unchecked by every accepted range first
    // An accepted range adds no message, so the count must stay the same; a refused one must leave
    // the tick on row 0.
    const std::size_t before = desktop.messages().size();
    EXPECT_EQ(advancedCheck(list, desktop, c.start, c.end), c.closes);
    if (c.closes) {
      EXPECT_EQ(checkedRows(), c.checked);
      EXPECT_EQ(desktop.messages().size(), before);
    } else {
      EXPECT_EQ(desktop.messages().back().text, c.message);
      EXPECT_EQ(checkedRows(), std::vector<std::size_t>{0});
    }
  }
}

}  // namespace
}  // namespace qm
