// A product database written by an earlier version is used as it is: its products read back into
// the same slots, the list shows them, and new products go into it beside them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

#include "product/product_saving.h"
#include "base/clock.h"
#include "product/record_reading.h"
#include "product/product_store.h"
#include "productlist/product_list.h"
#include "support/temp_dir.h"

namespace qm {
namespace {

struct EarlierFile {
  test::TempDir dir;
  std::string file = dir.file("Ydata.db");
  ProductStore store{file};
  ErrorLog log{dir.file("ErrorLog.log"), std::make_shared<SystemClock>()};

  EarlierFile() {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const std::string script = test::readFile(QUILLMARK_PRODUCT_FIXTURES "/ydata_written_before.sql");
    EXPECT_EQ(sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_FALSE(store.open().has_value());
  }
};

TEST(EarlierDatabase, ItsProductsReadBackIntoTheirSlots) {
  EarlierFile f;
  const std::optional<ProductRecord> read = readExportRecord(f.store, "1");
  ASSERT_TRUE(read);
  const std::pair<Slot, const char*> expected[] = {
      {Slot::title, "店主's 连衣裙"},
      {Slot::cid, "50010850"},
      {Slot::stuff_status, "5"},
      {Slot::location_city, "杭州"},   // from 省
      {Slot::location_state, "浙江"},  // from 城市
      {Slot::outer_id, "OUT-7"},       // from 出售方式
      {Slot::price, "128.50"},
      {Slot::auction_increment, "0"},
      {Slot::num, "37"},
      {Slot::freight_payer, "2"},
      {Slot::post_fee, "6"},
      {Slot::express_fee, "12"},
      {Slot::ems_fee, "25"},
      {Slot::desc, "<p>描述</p>"},
      {Slot::picture, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa|"},
      {Slot::props, "20000:1;1627207:28320;"},
      {Slot::input_text, "1<:FG:>手写"},
      {Slot::item_id, ""},  // stored, never read back
      {Slot::skus, "128.000000:5::1627207:28320;;"},
      {Slot::property_alias, "1627207:28320:红"},
      {Slot::food_security, "prd_license_no:QS1;"},
      {Slot::wireless_desc, "<wapDesc>手机</wapDesc>"},
      {Slot::sell_point, "卖点"},
  };
  for (const auto& [slot, text] : expected) EXPECT_EQ((*read)[slot], text) << static_cast<int>(slot);

  // A row whose fields are null reads empty text, the fees "0".
  const std::optional<ProductRecord> sparse = readExportRecord(f.store, "2");
  ASSERT_TRUE(sparse);
  EXPECT_EQ((*sparse)[Slot::title], "第二件");
  EXPECT_EQ((*sparse)[Slot::desc], "");
  EXPECT_EQ((*sparse)[Slot::post_fee], "0");
}

TEST(EarlierDatabase, TheListShowsItsProductsAndNewOnesAreStoredBesideThem) {
  EarlierFile f;
  ProductRecord fetched;
  for (std::size_t i = 0; i < ProductRecord::kSlotCount; ++i) fetched.at(i) = "s" + std::to_string(i);
  fetched[Slot::stuff_status] = "1";
  fetched.fillDefaults();
  ASSERT_TRUE(storeProduct(f.store, f.log, fetched, "默认分组"));

  WorkerLock lock;
  ProductList list(f.store, lock);
  list.fill({"默认分组", ProductOrder::Stored});
  const auto rows = list.rows();
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ(rows->row(0).title, "店主's 连衣裙");
  EXPECT_EQ(rows->row(0).price, "128.50");
  EXPECT_TRUE(rows->row(0).hasAttributes);
  EXPECT_EQ(rows->data().itemIds[0], "520000000001");
  EXPECT_EQ(rows->data().categoryIds[0], "50010850");
  EXPECT_EQ(rows->data().inputTexts[0], "1<:FG:>手写");
  EXPECT_EQ(rows->data().numbers, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(rows->data().itemIds[2], fetched[Slot::item_id]);

  // What the export reads of the new product is what was stored, but for the item id and the
  // property names (stored, not read back) and the two slots no column holds and the defaults
  // leave alone; the product view reads those two as well.
  const std::optional<ProductRecord> read = readExportRecord(f.store, "3");
  ASSERT_TRUE(read);
  ProductRecord expected = fetched;
  for (Slot unread : {Slot::item_id, Slot::property_names, Slot::reserved_24, Slot::reserved_33}) expected[unread].clear();
  EXPECT_EQ(*read, expected);
  expected[Slot::item_id] = fetched[Slot::item_id];
  expected[Slot::property_names] = fetched[Slot::property_names];
  EXPECT_EQ(readExportRecord(f.store, "3", true), expected);
}

}  // namespace
}  // namespace qm
