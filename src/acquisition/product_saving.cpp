#include "acquisition/product_saving.h"

#include <array>
#include <optional>

namespace qm {
namespace {

// The 24 columns written for a product, in the order of the statement, and where each value
// comes from: a record slot, or the group key when there is none. 省 takes the city and 城市 the
// province, as stored files expect.
struct ColumnSource {
  const char* column;
  std::optional<Slot> slot;
};
const std::array<ColumnSource, 24> kColumnSources = {{
    {"宝贝名称", Slot::title},          {"宝贝类目", Slot::cid},
    {"新旧程度", Slot::stuff_status},   {"省", Slot::location_city},
    {"城市", Slot::location_state},     {"出售方式", Slot::outer_id},
    {"宝贝价格", Slot::price},          {"加价幅度", Slot::auction_increment},
    {"宝贝数量", Slot::num},            {"运费承担", Slot::freight_payer},
    {"平邮", Slot::post_fee},           {"快递", Slot::express_fee},
    {"EMS", Slot::ems_fee},             {"宝贝描述", Slot::desc},
    {"宝贝图片", Slot::picture},        {"宝贝属性", Slot::props},
    {"属性文本", Slot::input_text},     {"宝贝链接", Slot::item_id},
    {"分类", std::nullopt},             {"销售属性组合", Slot::skus},
    {"销售属性别名", Slot::property_alias}, {"food_security", Slot::food_security},
    {"wireless_desc", Slot::wireless_desc}, {"sell_point", Slot::sell_point},
}};

constexpr const char* kEmptyTitle = "宝贝名称为空!";

std::string insertHead() {
  std::string columns;
  for (const ColumnSource& source : kColumnSources) columns += std::string(columns.empty() ? "" : ",") + source.column;
  return std::string("insert into [") + kProductTable + "](" + columns + ") values(";
}

const std::string& boundInsertStatement() {
  static const std::string statement = [] {
    std::string marks;
    for (std::size_t i = 0; i < kColumnSources.size(); ++i) marks += i ? ",?" : "?";
    return insertHead() + marks + ")";
  }();
  return statement;
}

SqlValues insertValues(const ProductRecord& record, const std::string& groupKey) {
  SqlValues values;
  values.reserve(kColumnSources.size());
  for (const ColumnSource& source : kColumnSources) values.emplace_back(source.slot ? record[*source.slot] : groupKey);
  return values;
}

std::string quoteDoubled(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\'' ? "''" : std::string(1, c);
  return out;
}

}  // namespace

std::string readableInsertStatement(const ProductRecord& record, const std::string& groupKey) {
  std::string values;
  for (const SqlValue& value : insertValues(record, groupKey))
    values += (values.empty() ? "'" : "','") + quoteDoubled(std::get<std::string>(value));
  return insertHead() + values + "')";
}

SaveResult storeProduct(ProductStore& store, ErrorLog& log, const ProductRecord& record, const std::string& groupKey) {
  if (record[Slot::title].empty()) {
    log.append(kEmptyTitle);
    return {false, kEmptyTitle};
  }
  ProductStore::Transaction transaction = store.begin();
  std::string failure = transaction.execute(boundInsertStatement(), insertValues(record, groupKey));
  // A commit the engine refuses stores nothing either, so it is logged and reported the same way.
  if (failure.empty()) failure = transaction.commit();
  if (failure.empty()) return {true, {}};
  log.append(readableInsertStatement(record, groupKey) + "\r\n" + failure);
  transaction.rollback();
  return {false, failure};
}

void storeProducts(ProductStore& store, ErrorLog& log, const std::vector<ProductRecord>& records,
                   const std::string& groupKey) {
  for (const ProductRecord& record : records) (void)storeProduct(store, log, record, groupKey);  // failures are logged
}

}  // namespace qm
