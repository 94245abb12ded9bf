/*
 * Checks how product records are written to the store and what the error log receives when one is
 * refused. The fixture pairs a real store with a log on a fixed clock, so log entries can be
 * compared to the letter. Records pass through storeProduct singly or storeProducts as a list,
 * then are read back by column position. A refused record leaves an entry in the log, and the rest
 * of a list goes on.
 */
#include "product/product_saving.h"

#include <gtest/gtest.h>

#include "support/fixed_clock.h"
#include "support/temp_dir.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

struct SavingFixture : ::testing::Test {
  test::TempDir dir;
  ProductStore store{dir.file("Ydata.db")};
  ErrorLog log{dir.file("ErrorLog.log"), std::make_shared<test::FixedClock>(LocalDateTime{2016, 5, 3, 9, 5, 7})};

  void SetUp() override { ASSERT_FALSE(store.open().has_value()); }
  // Gives a record that can be stored: the title is set and fillDefaults supplies the fixed
  // values, without touching the title.
  static ProductRecord titled(const std::string& title) {
    ProductRecord record;
    record[Slot::title] = title;
    record.fillDefaults();
    return record;
  }
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (ProductCursor c = store.query("select * from 商品数据 order by 编号"); !c.atEnd(); c.next()) out.push_back(c.field(1));
    return out;
  }
  // The log file is written in GBK, so it is converted before it is compared with the UTF-8
  // literals here.
  std::string logText() { return gbkToUtf8(test::readFile(dir.file("ErrorLog.log"))); }
};

TEST_F(SavingFixture, StoresTheTwentyFourValuesInColumnOrderWithCityInProvinceColumn) {
  ProductRecord record;
  // One letter per slot: 新旧程度 holds a single character.
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnop";
  // Slot 0 gets "A", slot 26 "a" and slot 41 "p", so a value in the wrong column names the slot it
  // came from.
  for (std::size_t i = 0; i < ProductRecord::kSlotCount; ++i) record.at(i) = letters.substr(i, 1);
  ASSERT_TRUE(storeProduct(store, log, record, "女装-裙子"));
  ProductCursor row = store.query("select * from 商品数据");
  ASSERT_EQ(row.rowCount(), 1u);
  // The slot each column 1..24 holds; -1 is the group key.
  const int slotOfColumn[] = {0, 2, 4, 5, 6, 38, 8, 9, 10, 12, 13, 15, 14, 25, 26, 27, 28, 1, -1, 36, 37, 39, 40, 41};
  EXPECT_EQ(row.field(0), "1");
  for (std::size_t column = 1; column <= 24; ++column) {
    const int slot = slotOfColumn[column - 1];
    // Column 6 maps to slot 38, so it must hold "m". Columns 12 and 13 take slots 15 and 14,
    // against slot order, and column 19 takes the group key passed beside the record.
    EXPECT_EQ(row.field(column), slot < 0 ? "女装-裙子" : letters.substr(slot, 1)) << "column " << column;
  }
  EXPECT_EQ(row.field(4), record[Slot::location_city]);    // 省: the city
  EXPECT_EQ(row.field(5), record[Slot::location_state]);  // 城市: the province
}

TEST_F(SavingFixture, QuotesAreStoredAndMatchedIntactAndDoubledOnlyInTheLoggedText) {
  ProductRecord record = titled("Tom's \"best\" 裙'");
  record[Slot::property_alias] = "1627207:28341:It's";
  record[Slot::skus] = "10.000000:5::P'Q;;";
  record[Slot::outer_id] = "O'Neil";
  ASSERT_TRUE(storeProduct(store, log, record, "Kid's"));
  // The values are bound, not pasted into the statement, so the quotes match as they are.
  ProductCursor row = store.query("select * from 商品数据 where 宝贝名称=? and 分类=?", {record[Slot::title], "Kid's"});
  ASSERT_EQ(row.rowCount(), 1u);
  EXPECT_EQ(row.field(6), "O'Neil");
  EXPECT_EQ(row.field(20), "10.000000:5::P'Q;;");
  EXPECT_EQ(row.field(21), "1627207:28341:It's");

  const std::string readable = readableInsertStatement(record, "Kid's");
  // Searching backwards from position 0 can match at the start alone, so this tests a prefix. In
  // the readable text the title's last quote is doubled and the closing one follows, which gives
  // three in a row.
  EXPECT_EQ(readable.rfind("insert into [商品数据](宝贝名称,宝贝类目,新旧程度,省,城市,出售方式,宝贝价格,加价幅度,宝贝数量,"
                           "运费承担,平邮,快递,EMS,宝贝描述,宝贝图片,宝贝属性,属性文本,宝贝链接,分类,销售属性组合,"
                           "销售属性别名,food_security,wireless_desc,sell_point,属性名称,媒体分组) values('Tom''s \"best\" 裙''','",
                           0),
            0u);
  EXPECT_NE(readable.find("','O''Neil','"), std::string::npos);
  EXPECT_EQ(readable.substr(readable.size() - 2), "')");
}

// Neither the title nor the whole record has to be unique; each call adds a row with its own
// number.
TEST_F(SavingFixture, SameRecordTwiceGivesTwoRows) {
  const ProductRecord record = titled("连衣裙");
  EXPECT_TRUE(storeProduct(store, log, record, "默认分组"));
  EXPECT_TRUE(storeProduct(store, log, record, "默认分组"));
  EXPECT_EQ(store.query("select 编号 from 商品数据 where 宝贝名称=?", {"连衣裙"}).rowCount(), 2u);
}

TEST_F(SavingFixture, ListSkipsAndLogsFailuresAndStoresTheRest) {
  // One character over the 70 the title column takes, so the engine refuses it rather than the
  // check for an empty title.
  const std::string tooLong(71, 'T');
  storeProducts(store, log, {titled("一"), titled(""), titled(tooLong), titled("四")}, "默认分组");
  EXPECT_EQ(titles(), (std::vector<std::string>{"一", "四"}));
  const std::string text = logText();
  // Newest first: the refused statement, then the empty title.
  const std::string refusedHead = "[2016年5月3日9时5分7秒]insert into [商品数据](宝贝名称,";
  ASSERT_EQ(text.rfind(refusedHead, 0), 0u) << text;
  EXPECT_NE(text.find("values('" + tooLong + "','"), std::string::npos);
  // The entry of the refused statement ends with the engine's reason, and the older entry follows
  // directly.
  EXPECT_NE(text.find("')\r\nCHECK constraint failed: length(宝贝名称) <= 70\r\n[2016年5月3日9时5分7秒]宝贝名称为空!\r\n"),
            std::string::npos);
  EXPECT_EQ(text.back(), '\0');
}

TEST_F(SavingFixture, EmptyTitleAndClosedStoreAreRefusedAndLogged) {
  EXPECT_FALSE(storeProduct(store, log, titled(""), "g"));
  // The log ends with a zero byte. It is built by count because a literal would be cut off at the
  // zero.
  EXPECT_EQ(logText(), "[2016年5月3日9时5分7秒]宝贝名称为空!\r\n" + std::string(1, '\0'));
  store.close();
  // The title is filled in this time, so the refusal comes from the closed store and the whole
  // statement is logged with it.
  EXPECT_FALSE(storeProduct(store, log, titled("x"), "g"));
  EXPECT_NE(logText().find("')\r\n商品数据库没有打开 (database is not open)\r\n"), std::string::npos);
}

}  // namespace
}  // namespace qm
