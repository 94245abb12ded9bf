/*
 * Builds SQL text from column positions and binds group keys, numbers and properties as values, so
 * none of them becomes part of a statement. The fixed texts are static, built on first use and
 * shared by later calls. Reads walk a cursor by field index, so a select's column order and the
 * struct filled from it must change together. Deletion by number opens its own transaction; the
 * other writes run in one the caller opened and must commit or roll back. The product list's
 * select is only put together here, for the caller to run.
 */
#include "product/product_queries.h"

#include <cstdlib>

#include "product/product_table.h"
#include "textutil/text_parts.h"

namespace qm {
namespace {

const std::string& fromTable() {
  static const std::string from = std::string(" FROM \"") + kProductTable + "\"";
  return from;
}

std::string whereColumn(std::size_t position) { return " WHERE " + quotedColumn(position) + "=?"; }

// The order of `positions` fixes the field indexes a cursor gives: the first position is field 0,
// the second field 1.
std::string selectColumns(std::initializer_list<std::size_t> positions) {
  std::string sql = "SELECT ";
  bool first = true;
  for (std::size_t position : positions) {
    sql += (first ? "" : ",") + quotedColumn(position);
    first = false;
  }
  return sql + fromTable();
}

// The columns that name a product's files, in ProductFiles' order.
const std::string& filesSelect() {
  // readFiles takes fields 0 to 3 in this order into ProductFiles, whose members are all strings,
  // so a swapped column would still compile.
  static const std::string sql = selectColumns({kGroupColumn, columnOf(Slot::picture), columnOf(Slot::title), kMediaGroupColumn});
  return sql;
}

std::vector<ProductFiles> readFiles(ProductCursor cursor) {
  std::vector<ProductFiles> files;
  files.reserve(cursor.rowCount());
  for (; !cursor.atEnd(); cursor.next())
    files.push_back({cursor.takeField(0), cursor.takeField(1), cursor.takeField(2), cursor.takeField(3)});
  return files;
}

// Each order ends on the product's number, so that equal keys keep the order they were stored in.
std::string orderClause(ProductOrder order) {
  // Prices are compared as numbers through val(): as text "10" would sort before "9".
  const std::string price = "val(" + quotedColumn(columnOf(Slot::price)) + ")";
  const std::string title = quotedColumn(columnOf(Slot::title)) + " COLLATE zh_title";
  const std::string number = ", " + quotedColumn(kNumberColumn);
  switch (order) {
    case ProductOrder::PriceAscending: return " ORDER BY " + price + " ASC" + number;
    case ProductOrder::PriceDescending: return " ORDER BY " + price + " DESC" + number;
    case ProductOrder::TitleAscending: return " ORDER BY " + title + " ASC" + number;
    case ProductOrder::TitleDescending: return " ORDER BY " + title + " DESC" + number;
    case ProductOrder::Stored: break;
  }
  return "";
}

}  // namespace

std::string deleteProductsByNumber(ProductStore& store, const std::vector<std::string>& numbers) {
  static const std::string sql = std::string("DELETE") + fromTable() + whereColumn(kNumberColumn);
  // One transaction spans the whole list: when the third delete fails, the rollback also brings
  // back the first two.
  ProductStore::Transaction transaction = store.begin();
  for (const std::string& number : numbers) {
    const std::optional<std::int64_t> value = wholeNumber<std::int64_t>(number);
    if (!value) continue;  // every number came from the database; none is expected to fail
    std::string error = transaction.execute(sql, {*value});
    if (!error.empty()) {
      transaction.rollback();
      return error;
    }
  }
  return transaction.commit();
}

std::size_t countGroupProducts(ProductStore& store, const std::string& groupKey) {
  static const std::string sql = "SELECT COUNT(*)" + fromTable() + whereColumn(kGroupColumn);
  ProductCursor counted = store.query(sql, {groupKey});
  // COUNT(*) gives one row even for an empty group, so field 0 is read without checking for the
  // end.
  return static_cast<std::size_t>(std::strtoull(counted.field(0).c_str(), nullptr, 10));
}

std::string deleteGroupProducts(ProductStore::Transaction& transaction, const std::string& groupKey) {
  static const std::string sql = "DELETE" + fromTable() + whereColumn(kGroupColumn);
  return transaction.execute(sql, {groupKey});
}

std::string moveGroupProducts(ProductStore::Transaction& transaction, const std::string& from, const std::string& to) {
  static const std::string media = quotedColumn(kMediaGroupColumn);
  // SQL evaluates both right-hand sides on the row as it was, so the media key takes the old
  // group. NULLIF turns '' into NULL, so an empty key and a NULL one both fall back to it. A
  // product of "A" without a media key moved to "B" gets media key "A", and a later move to "C"
  // keeps "A".
  static const std::string sql = std::string("UPDATE \"") + kProductTable + "\" SET " + media + "=IFNULL(NULLIF(" + media +
                                 ",'')," + quotedColumn(kGroupColumn) + ")," + quotedColumn(kGroupColumn) + "=?" +
                                 whereColumn(kGroupColumn);
  // Values follow the order of the placeholders: the new group in SET comes before the old one in
  // WHERE.
  return transaction.execute(sql, {to, from});
}

std::vector<ProductFiles> filesOfProducts(ProductStore& store, const std::vector<std::string>& numbers) {
  static const std::string sql = filesSelect() + whereColumn(kNumberColumn);
  std::vector<ProductFiles> files;
  for (const std::string& number : numbers) {
    const std::optional<std::int64_t> value = wholeNumber<std::int64_t>(number);
    if (!value) continue;
    // Products come in the order of `numbers`; a number that names no row adds nothing, and one
    // given twice adds its product twice.
    for (ProductFiles& product : readFiles(store.query(sql, {*value}))) files.push_back(std::move(product));
  }
  return files;
}

std::vector<ProductFiles> filesOfGroup(ProductStore& store, const std::string& groupKey) {
  static const std::string sql = filesSelect() + whereColumn(kGroupColumn);
  return readFiles(store.query(sql, {groupKey}));
}

std::vector<ProductFiles> filesOfMediaGroup(ProductStore& store, const std::string& mediaGroup) {
  static const std::string media = quotedColumn(kMediaGroupColumn);
  static const std::string sql =
      filesSelect() + " WHERE " + media + "=? OR (IFNULL(" + media + ",'')='' AND " + quotedColumn(kGroupColumn) + "=?)";
  // The key is bound twice, once for each side of the OR, which follows the same rule as
  // ProductFiles::mediaGroup(). For "B" this finds a product with media key "B" filed under "C",
  // and one without a media key filed under "B", but not one with media key "A" filed under "B".
  return readFiles(store.query(sql, {mediaGroup, mediaGroup}));
}

std::vector<ProductIdentity> identitiesOfGroup(ProductStore& store, const std::string& groupKey) {
  static const std::string sql =
      selectColumns({columnOf(Slot::item_id), columnOf(Slot::title), columnOf(Slot::picture)}) + whereColumn(kGroupColumn);
  std::vector<ProductIdentity> identities;
  ProductCursor cursor = store.query(sql, {groupKey});
  identities.reserve(cursor.rowCount());
  for (; !cursor.atEnd(); cursor.next()) identities.push_back({cursor.takeField(0), cursor.takeField(1), cursor.takeField(2)});
  return identities;
}

std::string updateProductProperties(ProductStore::Transaction& transaction, const std::string& number,
                                    const std::string& properties) {
  static const std::string sql = std::string("UPDATE \"") + kProductTable + "\" SET " +
                                 quotedColumn(columnOf(Slot::props)) + "=?" + whereColumn(kNumberColumn);
  return transaction.execute(sql, {properties, number});
}

ProductQuery productListQuery(const std::optional<std::string>& groupKey, ProductOrder order) {
  static const std::string select =
      selectColumns({kNumberColumn, columnOf(Slot::title), columnOf(Slot::cid), columnOf(Slot::price), columnOf(Slot::picture),
                     columnOf(Slot::props), columnOf(Slot::input_text), columnOf(Slot::item_id)});
  // The shared select is copied, so the clauses appended below never reach the next call. Its
  // columns must stay in ListColumn's order. Without a group there is no placeholder and `values`
  // stays empty.
  ProductQuery query{select, {}};
  if (groupKey) {
    query.sql += whereColumn(kGroupColumn);
    query.values.emplace_back(*groupKey);
  }
  query.sql += orderClause(order);
  return query;
}

}  // namespace qm
