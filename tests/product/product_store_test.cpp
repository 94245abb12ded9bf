/*
 * Checks the product store on real SQLite files: creating, upgrading and opening them, the limits
 * on texts, reading through cursors, transactions and the reports of failure. Writes answer with
 * an error text that is empty on success, open() answers with a message when it fails, and a
 * cursor carries its own error. Some tests prepare the file through a raw SQLite connection first,
 * which they close before the store opens it. The last test covers accessVal, the number reading
 * behind the val() that queries sort prices by.
 */
#include "product/product_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "product/access_val.h"
#include "support/other_user.h"
#include "support/temp_dir.h"

namespace qm {
namespace {

// The order matters as much as the names, because cursors read fields by position: 0 is the
// number, 1 the title and 26 the last column.
const std::vector<std::string> kExpectedColumns = {
    "编号",     "宝贝名称", "宝贝类目", "新旧程度", "省",       "城市",         "出售方式",     "宝贝价格",
    "加价幅度", "宝贝数量", "运费承担", "平邮",     "快递",     "EMS",          "宝贝描述",     "宝贝图片",
    "宝贝属性", "属性文本", "宝贝链接", "分类",     "销售属性组合", "销售属性别名", "food_security",
    "wireless_desc", "sell_point", "属性名称", "媒体分组"};

struct StoreFixture : ::testing::Test {
  test::TempDir dir;
  // dir, file and store each take their value from the member before, so their order must stay.
  std::string file = dir.file("Ydata.db");
  ProductStore store{file};

  // In the rows of table_info, field 0 is the column's position and field 1 its name.
  std::vector<std::string> columnNames() {
    std::vector<std::string> names;
    for (ProductCursor c = store.query("PRAGMA table_info(商品数据)"); !c.atEnd(); c.next()) names.push_back(c.field(1));
    return names;
  }
  // Sorted by name, so two texts are equal exactly when the stored statements are, whatever order
  // the objects were made in.
  std::string schemaText() {
    std::string text;
    for (ProductCursor c = store.query("select sql from sqlite_master order by name"); !c.atEnd(); c.next())
      text += c.field(0) + "\n";
    return text;
  }
  std::string insertTitle(const std::string& title) { return store.write("insert into 商品数据(宝贝名称) values(?)", {title}); }
  std::vector<std::string> numbers() {
    std::vector<std::string> out;
    for (ProductCursor c = store.query("select 编号 from 商品数据 order by 编号"); !c.atEnd(); c.next()) out.push_back(c.field(0));
    return out;
  }
};

TEST_F(StoreFixture, FirstOpenCreatesTheTableInColumnOrderNumberingFromOneWithoutReuse) {
  ASSERT_FALSE(std::filesystem::exists(file));
  ASSERT_FALSE(store.open().has_value());
  EXPECT_TRUE(std::filesystem::exists(file));
  // No file with the .new ending may be left beside the finished database.
  EXPECT_FALSE(std::filesystem::exists(file + ".new"));
  EXPECT_EQ(columnNames(), kExpectedColumns);
  EXPECT_EQ(store.query("select name from sqlite_master where type='index' and name='id'").rowCount(), 1u);

  EXPECT_EQ(insertTitle("a"), "");
  EXPECT_EQ(insertTitle("b"), "");
  EXPECT_EQ(numbers(), (std::vector<std::string>{"1", "2"}));
  // Deletes the highest number, the one case where a plain integer key would hand out 2 again;
  // AUTOINCREMENT goes on to 3.
  EXPECT_EQ(store.write("delete from 商品数据 where 编号=?", {std::int64_t{2}}), "");
  EXPECT_EQ(insertTitle("c"), "");
  EXPECT_EQ(numbers(), (std::vector<std::string>{"1", "3"}));  // a deleted number is never given again
}

TEST_F(StoreFixture, OlderDatabaseGainsBothColumnsOnceAndOldRowsReadEmptyThere) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  std::string columns;
  // Indexes 1 to 22 end at food_security, so this table lacks the last four columns and open() has
  // to add them.
  for (std::size_t i = 1; i < 23; ++i) columns += "," + kExpectedColumns[i] + " TEXT";
  const std::string script = "CREATE TABLE 商品数据 (编号 INTEGER PRIMARY KEY AUTOINCREMENT" + columns +
                             "); INSERT INTO 商品数据(宝贝名称) VALUES('旧商品');";
  ASSERT_EQ(sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  ASSERT_FALSE(store.open().has_value());
  EXPECT_EQ(columnNames(), kExpectedColumns);
  ProductCursor old = store.query("select * from 商品数据");
  ASSERT_EQ(old.rowCount(), 1u);
  EXPECT_EQ(old.field(1), "旧商品");
  // Fields 23 to 26 are the added columns; the old row holds null there, which reads as empty.
  EXPECT_EQ(old.field(23), "");
  EXPECT_EQ(old.field(24), "");
  EXPECT_EQ(old.field(25), "");
  EXPECT_EQ(old.field(26), "");
  // The added column brings its size limit along: 256 characters is one over.
  EXPECT_NE(store.write("insert into 商品数据(sell_point) values(?)", {std::string(256, 'x')}), "");

  const std::string upgraded = schemaText();
  // Opening again, here without a close in between, must not try to add the columns a second time.
  ASSERT_FALSE(store.open().has_value());
  EXPECT_EQ(schemaText(), upgraded);
}

TEST_F(StoreFixture, SecondOpenOfANewDatabaseChangesNothing) {
  ASSERT_FALSE(store.open().has_value());
  const std::string created = schemaText();
  store.close();
  ASSERT_FALSE(store.open().has_value());
  EXPECT_EQ(schemaText(), created);
}

TEST_F(StoreFixture, TextSizesCountCharactersAndAnOverLongValueIsRefusedWithTheEnginesText) {
  ASSERT_FALSE(store.open().has_value());
  const struct { const char* column; std::size_t limit; } cases[] = {
      {"宝贝名称", 70}, {"宝贝类目", 20}, {"新旧程度", 1}, {"省", 10}, {"出售方式", 50},
      {"宝贝价格", 15}, {"宝贝链接", 255}, {"分类", 255}, {"sell_point", 255},
  };
  // Each 宝 takes three bytes in UTF-8, so 70 of them are 210 bytes. A limit counted in bytes would
  // refuse the first write below.
  auto repeated = [](std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += "宝";
    return text;
  };
  for (const auto& c : cases) {
    const std::string sql = std::string("insert into 商品数据(") + c.column + ") values(?)";
    // The other columns stay null, and a null passes a CHECK, so a refusal can come from the
    // tested column alone.
    EXPECT_EQ(store.write(sql, {repeated(c.limit)}), "") << c.column;
    const std::string refused = store.write(sql, {repeated(c.limit + 1)});
    EXPECT_NE(refused.find("CHECK constraint failed"), std::string::npos) << c.column << ": " << refused;
  }
  // The description has no such limit.
  EXPECT_EQ(store.write("insert into 商品数据(宝贝描述) values(?)", {std::string(300000, 'd')}), "");
}

// A zero byte would hide the rest of a text from the size check: no stored text keeps one.
TEST_F(StoreFixture, ZeroBytesNeverReachTheStore) {
  ASSERT_FALSE(store.open().has_value());
  // SQLite's length() stops at a zero byte and would count 60 here. With the zero taken out the
  // title has 80 characters, over the limit of 70.
  const std::string hidden = std::string(60, 'a') + '\0' + std::string(20, 'b');
  EXPECT_NE(insertTitle(hidden).find("CHECK constraint failed"), std::string::npos);
  // The lengths are given because the literals would otherwise end at their first zero byte: 3+1+3
  // is 7 bytes and 1+6+1 is 8.
  EXPECT_EQ(store.write("insert into 商品数据(宝贝名称,宝贝描述) values(?,?)",
                        {std::string("标\0题", 7), std::string("\0描述\0", 8)}),
            "");
  ProductCursor stored = store.query("select 宝贝名称, 宝贝描述 from 商品数据");
  ASSERT_EQ(stored.rowCount(), 1u);
  EXPECT_EQ(stored.field(0), "标题");
  EXPECT_EQ(stored.field(1), "描述");
  // Zero bytes are dropped from query values too, so the same text finds the row it was stored as.
  EXPECT_EQ(store.query("select * from 商品数据 where 宝贝名称=?", {std::string("标\0题", 7)}).rowCount(), 1u);
}

TEST_F(StoreFixture, CursorReadsByPositionNullAsEmptyAndOrdersByValOfThePrice) {
  ASSERT_FALSE(store.open().has_value());
  // val() turns these into 99, 100, 5.5, 0 and 12, since blanks inside a number are skipped.
  // Sorted as text, "99.00" would come before "100".
  const char* const prices[] = {"99.00", "100", "5.5", "abc", " 1 2"};
  for (const char* price : prices)
    ASSERT_EQ(store.write("insert into 商品数据(宝贝名称,宝贝价格,分类) values(?,?,?)", {price, price, "组"}), "");
  // A row outside the group, which the filter below has to leave out.
  ASSERT_EQ(insertTitle("其他组"), "");

  ProductCursor cursor = store.query("select * from 商品数据 where 分类=? order by val(宝贝价格) desc", {"组"});
  EXPECT_EQ(cursor.error(), "");
  ASSERT_EQ(cursor.rowCount(), 5u);
  std::vector<std::string> order;
  for (; !cursor.atEnd(); cursor.next()) {
    order.push_back(cursor.field(7));
    EXPECT_EQ(cursor.field(13), "");  // null
    EXPECT_EQ(cursor.field(99), "");  // past the row
  }
  EXPECT_EQ(order, (std::vector<std::string>{"100", "99.00", " 1 2", "5.5", "abc"}));
  // Moving on from the end stays at the end, and fields there read as empty.
  cursor.next();
  EXPECT_TRUE(cursor.atEnd());
  EXPECT_EQ(cursor.field(1), "");
  cursor.close();
  EXPECT_EQ(cursor.rowCount(), 0u);

  ProductCursor broken = store.query("select no_column from 商品数据");
  EXPECT_NE(broken.error().find("no such column"), std::string::npos) << broken.error();
  // A failed query gives a cursor already at its end, so a reading loop runs zero times; the
  // reason has to be taken from error().
  EXPECT_TRUE(broken.atEnd());
}

TEST_F(StoreFixture, TransactionRollsBackOnRequestAndWhenDropped) {
  ASSERT_FALSE(store.open().has_value());
  {
    ProductStore::Transaction transaction = store.begin();
    EXPECT_EQ(transaction.execute("insert into 商品数据(宝贝名称) values(?)", {"x"}), "");
    transaction.rollback();
    // A transaction that has ended refuses further statements with an error text instead of
    // starting a new one.
    EXPECT_NE(transaction.execute("insert into 商品数据(宝贝名称) values(?)", {"y"}), "");  // ended
  }
  {
    // Leaves the block without a commit, so the destructor has to undo the row.
    ProductStore::Transaction dropped = store.begin();
    EXPECT_EQ(dropped.execute("insert into 商品数据(宝贝名称) values(?)", {"z"}), "");
  }
  EXPECT_EQ(store.query("select * from 商品数据").rowCount(), 0u);
}

// The connection is shared by every thread: a query from another thread must wait for an open
// write sequence, and never read the rows it has not committed.
TEST_F(StoreFixture, AQueryRacingAnOpenWriteWaitsAndSeesOnlyCommittedRows) {
  ASSERT_FALSE(store.open().has_value());
  ASSERT_EQ(insertTitle("committed"), "");
  std::atomic<bool> queryDone{false};
  // Needs no lock: the reader fills it, and it is read here after the join.
  std::vector<std::string> seen;
  {
    ProductStore::Transaction writing = store.begin();
    ASSERT_EQ(writing.execute("insert into 商品数据(宝贝名称) values(?)", {"uncommitted"}), "");
    std::thread reader([&] {
      for (ProductCursor c = store.query("select 宝贝名称 from 商品数据 order by 编号"); !c.atEnd(); c.next())
        seen.push_back(c.field(0));
      queryDone = true;
    });
    // Gives the reader time to reach its query. If the thread starts late the check below still
    // holds, so a slow machine cannot make it fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(queryDone.load());  // still waiting for the write sequence
    // The rollback has to come before the join: the reader waits for this transaction, and joining
    // first would block both.
    writing.rollback();
    reader.join();
  }
  EXPECT_EQ(seen, std::vector<std::string>{"committed"});
}

// An empty file, or a database holding other tables only, gets the products table; the other
// tables stay.
TEST_F(StoreFixture, AFileWithoutTheTableGetsIt) {
  const std::pair<const char*, const char*> cases[] = {{"empty file", ""}, {"other tables", "CREATE TABLE notes(x);"}};
  for (const auto& [what, script] : cases) {
    // On the first round there is no file yet; remove then returns false and does not throw.
    std::filesystem::remove(file);
    test::writeFile(file, "");
    // The empty script stands for the empty file, which stays at zero bytes with no SQLite header.
    if (*script) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(db, script, nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(db);
    }
    ASSERT_FALSE(store.open().has_value()) << what;
    EXPECT_EQ(columnNames(), kExpectedColumns) << what;
    EXPECT_EQ(insertTitle("a"), "") << what;
    EXPECT_EQ(store.query("select name from sqlite_master where type='index' and name='id'").rowCount(), 1u) << what;
    if (*script) {
      EXPECT_EQ(store.query("select * from notes").error(), "") << what;
    }
    // Closed so that the next round can replace the file under the same path.
    store.close();
  }
}

// A database the user may not write (left owned by root after a run with sudo) says so in words,
// and the file stays as it was.
TEST_F(StoreFixture, AReadOnlyDatabaseSaysSoAndIsLeftAlone) {
  ASSERT_FALSE(store.open().has_value());
  ASSERT_EQ(insertTitle("kept"), "");
  store.close();
  // Read after the close, so the comparison at the end has the finished file.
  const std::string bytes = test::readFile(file);
  // The other user has to be able to reach the file, or the open would fail for a different reason
  // than its mode.
  test::openFolderToEveryone(dir.str());
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  // Root may write to a file whatever its mode, so the open runs as another user. The function
  // returns an empty text when all is as expected and otherwise what went wrong.
  EXPECT_EQ(test::runAsOtherUser([this]() -> std::string {
              ProductStore readOnly(file);
              const std::optional<Message> failure = readOnly.open();
              if (!failure) return "opened";
              // A position other than 0 means that the message does not start with these words.
              if (failure->text.find("打开数据库文件失败!\r\n数据库文件是只读的") != 0) return failure->text;
              if (failure->text.find(file) == std::string::npos) return "the file is not named: " + failure->text;
              return {};
            }),
            "");
  EXPECT_EQ(test::readFile(file), bytes);
}

TEST_F(StoreFixture, ClosedOrUnopenableStoreReportsTheReasonThroughEveryStatement) {
  EXPECT_EQ(insertTitle("x"), "商品数据库没有打开 (database is not open)");
  // The content lacks the header SQLite looks for, so the engine rejects the file when it is first
  // read.
  test::writeFile(file, std::string(4096, 'J'));  // a file that is not an SQLite database
  const std::optional<Message> failure = store.open();
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->text, "打开数据库文件失败!\r\nfile is not a database");
  EXPECT_EQ(failure->icon, MessageIcon::Information);
  EXPECT_FALSE(store.isOpen());
  // After a failed open, statements report why it failed and not merely that the store is closed.
  EXPECT_EQ(insertTitle("x"), "file is not a database");
  EXPECT_EQ(store.query("select * from 商品数据").error(), "file is not a database");
  EXPECT_EQ(test::readFile(file), std::string(4096, 'J'));  // left as it was
}

TEST(AccessVal, ReadsTheLeadingNumberAsAccessDoes) {
  // Blanks, tabs and line ends are skipped even between digits, so "  1615 198th" gives 1615198.
  // Reading stops at the first character that does not fit: the second point in "1.2.3", the comma
  // in "1,000". D marks an exponent as E does, and an E without digits is ignored. &H and &O start
  // hexadecimal and octal; &HFFFF is taken as a signed 16-bit value, -1, while &H10000 is 65536.
  // Text without a leading number gives 0.
  const struct { const char* text; double value; } cases[] = {
      {"99.00", 99},       {"  1615 198th Street N.E.", 1615198}, {"24 and 57", 24},
      {"-3.5kg", -3.5},    {"+7", 7},        {".5", 0.5},           {"1.2.3", 1.2},
      {"1e3", 1000},       {"2D2", 200},     {"1e", 1},             {"1,000", 1},
      {"\t1\n2", 12},      {"", 0},          {"abc", 0},            {"-", 0},
      {"&HFF", 255},       {"&HFFFF", -1},   {"&H10000", 65536},    {"&O17", 15},
      {"&hff", 255},       {"&X1", 0},       {"¥12", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(accessVal(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace qm
