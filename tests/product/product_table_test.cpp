#include "product/product_table.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "product/product_store.h"
#include "support/temp_dir.h"

namespace qm {
namespace {

// The statements sqlite keeps for a file's table and index, which are the statements it was made with.
std::string storedSchema(const std::string& file) {
  sqlite3* db = nullptr;
  std::string schema;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_exec(
      db, "select type, name, sql from sqlite_master where name in ('商品数据', 'id') order by name",
      [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) += std::string(values[0]) + " " + values[1] + ":\n" + values[2] + "\n";
        return 0;
      },
      &schema, nullptr);
  sqlite3_close(db);
  return schema;
}

std::string fileMadeBefore(const test::TempDir& dir) {
  const std::string file = dir.file("earlier.db");
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  const std::string script = test::readFile(QUILLMARK_PRODUCT_FIXTURES "/ydata_written_before.sql");
  EXPECT_EQ(sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
  return file;
}

// A new file is made with exactly the statements files written earlier hold, and the columns
// added since at the end, so that both have the same columns, sizes and index by position, and a
// file made now opens in an earlier version too.
TEST(ProductTable, ANewFileIsMadeAsEarlierFilesWere) {
  test::TempDir dir;
  ProductStore store(dir.file("Ydata.db"));
  ASSERT_EQ(store.createIfMissing(), "");
  const std::string earlier = storedSchema(fileMadeBefore(dir));
  const std::string lastColumn = "sell_point TEXT CHECK(length(sell_point) <= 255)";
  ASSERT_NE(earlier.find(lastColumn), std::string::npos);
  std::string expected = earlier;
  expected.replace(expected.find(lastColumn), lastColumn.size(), lastColumn + ",\n  属性名称 TEXT,\n  媒体分组 TEXT CHECK(length(媒体分组) <= 255)");
  EXPECT_EQ(storedSchema(dir.file("Ydata.db")), expected);
}

// Opening a file written earlier adds the columns added since at its end and changes nothing else;
// opening it again changes nothing.
TEST(ProductTable, AnEarlierFileOpensUnchanged) {
  test::TempDir dir;
  const std::string file = fileMadeBefore(dir);
  const std::string before = storedSchema(file);
  ProductStore store(file);
  ASSERT_FALSE(store.open().has_value());
  store.close();
  const std::string lastColumn = "sell_point TEXT CHECK(length(sell_point) <= 255)";
  std::string expected = before;
  expected.replace(expected.find(lastColumn), lastColumn.size(), lastColumn + ", 属性名称 TEXT, 媒体分组 TEXT CHECK(length(媒体分组) <= 255)");
  EXPECT_EQ(storedSchema(file), expected);
  ASSERT_FALSE(store.open().has_value());
  store.close();
  EXPECT_EQ(storedSchema(file), expected);
}

TEST(ProductTable, EveryStoredSlotHasOneColumnAndTheNamedPositionsHoldTheirColumns) {
  for (const Slot slot : {Slot::title, Slot::cid, Slot::location_city, Slot::location_state, Slot::outer_id,
                          Slot::item_id, Slot::sell_point}) {
    const std::size_t column = columnOf(slot);
    ASSERT_LT(column, kProductColumns.size());
    EXPECT_EQ(kProductColumns[column].slot, slot);
  }
  EXPECT_EQ(columnOf(Slot::list_time), kProductColumns.size());  // not stored
  // 省 holds the city and 城市 the province: stored files and the export rely on it.
  EXPECT_STREQ(kProductColumns[columnOf(Slot::location_city)].name, "省");
  EXPECT_STREQ(kProductColumns[columnOf(Slot::location_state)].name, "城市");
  EXPECT_STREQ(kProductColumns[columnOf(Slot::outer_id)].name, "出售方式");
}

}  // namespace
}  // namespace qm
