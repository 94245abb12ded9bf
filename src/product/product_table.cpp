/*
 * Builds the SQL texts and value lists for the products table by walking kProductColumns in order,
 * and moves query rows back into records. The insert's names, its marks and its bound values come
 * from separate walks that must choose the same columns in the same order, because values are
 * matched by position. Reading back relies on the same order in selectAllColumns.
 */
#include "product/product_table.h"

#include "product/product_store.h"

namespace qm {
namespace {

// Leaves out only the number column, so 26 of the 27 columns are inserted.
bool inserted(const ProductColumn& column) { return column.source != ColumnSource::Database; }

// A column's definition; an over-long text is refused by the engine with its own error text.
std::string columnDefinition(const ProductColumn& column) {
  const std::string name = column.name;
  switch (column.type) {
    case ColumnType::Number: return name + " INTEGER PRIMARY KEY AUTOINCREMENT";
    case ColumnType::Memo: return name + " TEXT";
    case ColumnType::Text: break;
  }
  // For the title this gives 宝贝名称 TEXT CHECK(length(宝贝名称) <= 70).
  return name + " TEXT CHECK(length(" + name + ") <= " + std::to_string(column.limit) + ")";
}

std::string quotedText(std::string_view text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? "''" : std::string(1, c);
  return out + "'";
}

}  // namespace

const ProductColumn* columnOverItsLimit(const ProductRecord& record) {
  for (const ProductColumn& column : kProductColumns) {
    if (column.type != ColumnType::Text || column.source != ColumnSource::Record) continue;
    std::size_t characters = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: 宝a is four bytes
    // but two characters.
    for (char c : record[column.slot])
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    if (characters > static_cast<std::size_t>(column.limit)) return &column;
  }
  return nullptr;
}

std::string quotedColumn(std::size_t position) { return std::string("\"") + kProductColumns[position].name + "\""; }

std::string productTableSchema() {
  std::string columns;
  for (const ProductColumn& column : kProductColumns) columns += (columns.empty() ? "" : ",\n  ") + columnDefinition(column);
  return std::string("CREATE TABLE ") + kProductTable + " (\n  " + columns + ");\n" + "CREATE INDEX id ON " +
         kProductTable + "(" + kProductColumns[kNumberColumn].name + ");\n";
}

std::string addColumnStatement(std::size_t position) {
  const ProductColumn& column = kProductColumns[position];
  std::string statement = std::string("ALTER TABLE \"") + kProductTable + "\" ADD " + columnDefinition(column);
  if (column.earlierRows) statement += " DEFAULT " + quotedText(column.earlierRows);
  return statement;
}

std::string productInsertHead() {
  std::string names;
  for (const ProductColumn& column : kProductColumns)
    if (inserted(column)) names += (names.empty() ? "" : ",") + std::string(column.name);
  return std::string("insert into [") + kProductTable + "](" + names + ") values(";
}

const std::string& productInsertStatement() {
  // Built once, on the first call. The text is the same for every product, so the store's
  // statement cache can reuse one prepared statement.
  static const std::string statement = [] {
    std::string marks;
    for (const ProductColumn& column : kProductColumns)
      if (inserted(column)) marks += marks.empty() ? "?" : ",?";
    return productInsertHead() + marks + ")";
  }();
  return statement;
}

SqlValues productInsertValues(const ProductRecord& record, const std::string& groupKey) {
  SqlValues values;
  values.reserve(kProductColumns.size());
  for (const ProductColumn& column : kProductColumns) {
    // Both group columns, 分类 and 媒体分组, receive the same key at insert.
    if (column.source == ColumnSource::Record) values.emplace_back(record[column.slot]);
    if (column.source == ColumnSource::GroupKey) values.emplace_back(groupKey);
  }
  return values;
}

std::string selectAllColumns() {
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < kProductColumns.size(); ++i) sql += (i ? "," : "") + quotedColumn(i);
  return sql + " FROM \"" + kProductTable + "\"";
}

ProductRecord takeProductRecord(ProductCursor& cursor, bool everyStoredValue) {
  ProductRecord record;
  for (std::size_t i = 0; i < kProductColumns.size(); ++i) {
    const ProductColumn& column = kProductColumns[i];
    // The source test matters when every stored value is wanted: the number and group columns name
    // Slot::title merely as a filler, so taking them would overwrite the title. Fields are moved
    // out, so a second call on the same row finds them empty.
    if (column.readBack || (everyStoredValue && column.source == ColumnSource::Record))
      record[column.slot] = cursor.takeField(i);
  }
  return record;
}

}  // namespace qm
