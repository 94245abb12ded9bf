#include "product/record_reading.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "product/product_store.h"

namespace qm {
namespace {

// One select per product costs a transaction and a tree search each: the products are read this
// many at a time. Every read binds exactly this many numbers (the last ones repeated), so that
// one statement serves them all.
constexpr std::size_t kNumbersPerRead = 500;

// A product number as the database compares it: plain digits as a whole number, anything else as
// the text it is.
SqlValue numberValue(const std::string& number) {
  if (number.empty() || number.size() > 18) return number;
  for (char c : number)
    if (c < '0' || c > '9') return number;
  return static_cast<std::int64_t>(std::stoll(number));
}

// The cursor's current row as the export reads it; its fields are moved out.
ProductRecord takeRecord(ProductCursor& cursor, bool everyStoredValue = false) {
  ProductRecord record = takeProductRecord(cursor, everyStoredValue);
  record.fillDefaults();
  return record;
}

std::string selectByNumbers(std::size_t count) {
  std::string sql = selectAllColumns() + " WHERE " + quotedColumn(kNumberColumn) + " IN (";
  for (std::size_t i = 0; i < count; ++i) sql += i ? ",?" : "?";
  return sql + ")";
}

// The products of numbers [begin, end) that are whole numbers, read with one select and keyed by
// their number. Numbers given as other text are left to readExportRecord.
std::unordered_map<std::int64_t, ProductRecord> readWholeNumbered(ProductStore& store, const std::vector<std::string>& numbers,
                                                                  std::size_t begin, std::size_t end) {
  std::unordered_map<std::int64_t, ProductRecord> found;
  SqlValues values;
  values.reserve(kNumbersPerRead);
  for (std::size_t i = begin; i < end; ++i)
    if (SqlValue value = numberValue(numbers[i]); std::holds_alternative<std::int64_t>(value)) values.push_back(std::move(value));
  if (values.empty()) return found;
  values.resize(kNumbersPerRead, values.back());
  static const std::string sql = selectByNumbers(kNumbersPerRead);
  for (ProductCursor cursor = store.query(sql, values); !cursor.atEnd(); cursor.next()) {
    const std::string number = cursor.field(kNumberColumn);
    std::int64_t key = 0;
    std::from_chars(number.data(), number.data() + number.size(), key);
    found[key] = takeRecord(cursor);
  }
  return found;
}

}  // namespace

std::optional<ProductRecord> readExportRecord(ProductStore& store, const std::string& number, bool everyStoredValue) {
  std::optional<ProductRecord> record;
  static const std::string sql = selectAllColumns() + " WHERE " + quotedColumn(kNumberColumn) + "=?";
  ProductCursor cursor = store.query(sql, {numberValue(number)});
  for (; !cursor.atEnd(); cursor.next()) record = takeRecord(cursor, everyStoredValue);
  return record;
}

std::optional<ExportRecords> readExportRecords(ProductStore& store, const std::vector<std::string>& numbers,
                                               const StopCheck& stop) {
  ExportRecords read;
  std::vector<ProductRecord>& records = read.records;
  records.reserve(numbers.size());
  for (std::size_t begin = 0; begin < numbers.size(); begin += kNumbersPerRead) {
    const std::size_t end = std::min(numbers.size(), begin + kNumbersPerRead);
    std::unordered_map<std::int64_t, ProductRecord> found = readWholeNumbered(store, numbers, begin, end);
    // Where each number was first placed, for a number the list gives twice.
    std::unordered_map<std::int64_t, std::size_t> placed;
    for (std::size_t i = begin; i < end; ++i) {
      if (stop()) return std::nullopt;
      const SqlValue value = numberValue(numbers[i]);
      const auto* number = std::get_if<std::int64_t>(&value);
      if (!number) {
        if (std::optional<ProductRecord> record = readExportRecord(store, numbers[i])) {
          records.push_back(std::move(*record));
          read.numbers.push_back(numbers[i]);
        } else
          read.missing.push_back(numbers[i]);
      } else if (auto row = found.find(*number); row != found.end()) {
        placed.emplace(*number, records.size());
        records.push_back(std::move(row->second));
        read.numbers.push_back(numbers[i]);
        found.erase(row);
      } else if (auto earlier = placed.find(*number); earlier != placed.end()) {
        records.push_back(records[earlier->second]);
        read.numbers.push_back(numbers[i]);
      } else {
        read.missing.push_back(numbers[i]);
      }
    }
  }
  return read;
}

}  // namespace qm
