#pragma once
// The table 商品数据, each column spelled once: its name, type, size, where its value comes from
// and whether the export reads it back. The create statement, the size checks, the columns added
// to an older file, the insert of a fetched product, the read back by position and the list's
// columns are all made from this one table.
//
// To store a new value: add its row at the end (files already written gain the column when they
// are next opened), give the record a slot for it, and let its consumer read that slot.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "product/product_record.h"
#include "product/sqlite_statement.h"

namespace qm {

class ProductCursor;

// The table that holds the products.
inline constexpr const char* kProductTable = "商品数据";

enum class ColumnType {
  Number,  // the product's number, given by the database
  Text,    // text of at most `limit` characters
  Memo,    // text of any length
};

// Where an inserted row takes the column's value from.
enum class ColumnSource {
  Database,  // not inserted: the database assigns it
  Record,    // the record's `slot`
  GroupKey,  // the key of the group the product is filed under
};

struct ProductColumn {
  const char* name;
  ColumnType type;
  int limit;  // characters, for Text
  ColumnSource source;
  Slot slot;       // for ColumnSource::Record
  bool readBack;   // the export takes it back into the record's slot
  // What rows written before the column existed read in it; nullptr: nothing (empty text).
  const char* earlierRows = nullptr;
};

// The columns in their order; files are read by position, so a new column goes at the end.
// 省 holds the city, 城市 the province and 出售方式 the outer id, as stored files expect.
inline constexpr std::array<ProductColumn, 27> kProductColumns = {{
    {"编号", ColumnType::Number, 0, ColumnSource::Database, Slot::title, false},
    {"宝贝名称", ColumnType::Text, 70, ColumnSource::Record, Slot::title, true},
    {"宝贝类目", ColumnType::Text, 20, ColumnSource::Record, Slot::cid, true},
    {"新旧程度", ColumnType::Text, 1, ColumnSource::Record, Slot::stuff_status, true},
    {"省", ColumnType::Text, 10, ColumnSource::Record, Slot::location_city, true},
    {"城市", ColumnType::Text, 10, ColumnSource::Record, Slot::location_state, true},
    {"出售方式", ColumnType::Text, 50, ColumnSource::Record, Slot::outer_id, true},
    {"宝贝价格", ColumnType::Text, 15, ColumnSource::Record, Slot::price, true},
    {"加价幅度", ColumnType::Text, 15, ColumnSource::Record, Slot::auction_increment, true},
    {"宝贝数量", ColumnType::Text, 50, ColumnSource::Record, Slot::num, true},
    {"运费承担", ColumnType::Text, 50, ColumnSource::Record, Slot::freight_payer, true},
    {"平邮", ColumnType::Text, 10, ColumnSource::Record, Slot::post_fee, true},
    {"快递", ColumnType::Text, 10, ColumnSource::Record, Slot::express_fee, true},
    {"EMS", ColumnType::Text, 10, ColumnSource::Record, Slot::ems_fee, true},
    {"宝贝描述", ColumnType::Memo, 0, ColumnSource::Record, Slot::desc, true},
    {"宝贝图片", ColumnType::Memo, 0, ColumnSource::Record, Slot::picture, true},
    {"宝贝属性", ColumnType::Memo, 0, ColumnSource::Record, Slot::props, true},
    {"属性文本", ColumnType::Memo, 0, ColumnSource::Record, Slot::input_text, true},
    // The item the product was copied from: the fetch finds duplicates by it, the export has no use for it.
    {"宝贝链接", ColumnType::Text, 255, ColumnSource::Record, Slot::item_id, false},
    {"分类", ColumnType::Text, 255, ColumnSource::GroupKey, Slot::title, false},
    {"销售属性组合", ColumnType::Memo, 0, ColumnSource::Record, Slot::skus, true},
    {"销售属性别名", ColumnType::Memo, 0, ColumnSource::Record, Slot::property_alias, true},
    {"food_security", ColumnType::Memo, 0, ColumnSource::Record, Slot::food_security, true},
    {"wireless_desc", ColumnType::Memo, 0, ColumnSource::Record, Slot::wireless_desc, true},
    {"sell_point", ColumnType::Text, 255, ColumnSource::Record, Slot::sell_point, true},
    // For the product view only.
    {"属性名称", ColumnType::Memo, 0, ColumnSource::Record, Slot::property_names, false},
    // The group key the product was stored under, which names its description media folder: a
    // rename moves the product to a new key, while its description keeps pointing at the old folder.
    {"媒体分组", ColumnType::Text, 255, ColumnSource::GroupKey, Slot::title, false},
}};

// Positions of the columns other code names directly.
inline constexpr std::size_t kNumberColumn = 0;  // 编号
inline constexpr std::size_t kGroupColumn = 19;  // 分类
inline constexpr std::size_t kMediaGroupColumn = 26;  // 媒体分组; empty in rows stored before it existed
static_assert(std::string_view(kProductColumns[kNumberColumn].name) == "编号");
static_assert(std::string_view(kProductColumns[kGroupColumn].name) == "分类");
static_assert(std::string_view(kProductColumns[kMediaGroupColumn].name) == "媒体分组");

// The position of the column that holds `slot`; past the end for a slot no column holds.
constexpr std::size_t columnOf(Slot slot) {
  for (std::size_t i = 0; i < kProductColumns.size(); ++i)
    if (kProductColumns[i].source == ColumnSource::Record && kProductColumns[i].slot == slot) return i;
  return kProductColumns.size();
}
// The first column of limited length whose slot holds more characters than the column takes
// (the table's own check counts them as this does); nullptr when every one fits.
const ProductColumn* columnOverItsLimit(const ProductRecord& record);

// A column's name quoted for a statement.
std::string quotedColumn(std::size_t position);

// The statements that make the table and its index in a file without them.
std::string productTableSchema();
// The statement that adds column `position` to a file written before it existed.
std::string addColumnStatement(std::size_t position);

// The insert of one product: its text with one "?" per inserted column, and the values to bind.
const std::string& productInsertStatement();
SqlValues productInsertValues(const ProductRecord& record, const std::string& groupKey);
// The insert's text up to its values: "insert into [商品数据](" the inserted columns ") values(".
std::string productInsertHead();

// "SELECT" with every column in table order, so that a row's positions are the table's whatever
// order the file keeps them in, then " FROM " the table. The caller adds its condition.
std::string selectAllColumns();
// The current row of a cursor on selectAllColumns() as the export reads it: the columns it reads
// back moved into their slots, the other slots empty.
ProductRecord takeProductRecord(ProductCursor& cursor, bool everyStoredValue = false);

}  // namespace qm
