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

}  // namespace

std::optional<ProductRecord> readExportRecord(ProductStore& store, const std::string& number, bool everyStoredValue) {
  std::optional<ProductRecord> record;
  static const std::string sql = selectAllColumns() + " WHERE " + quotedColumn(kNumberColumn) + "=?";
  ProductCursor cursor = store.query(sql, {numberValue(number)});
  for (; !cursor.atEnd(); cursor.next()) record = takeRecord(cursor, everyStoredValue);
  return record;
}

StoredRecordSource::StoredRecordSource(ProductStore& store, const std::vector<std::string>& numbers, StopCheck stop)
    : store_(store), numbers_(numbers), stop_(std::move(stop)) {}

// Reads the whole-numbered products of the next kNumbersPerRead numbers with one select, keyed by
// their number; numbers given as other text are left to readExportRecord.
void StoredRecordSource::readBatch() {
  found_.clear();
  uses_.clear();
  batchEnd_ = std::min(numbers_.size(), position_ + kNumbersPerRead);
  SqlValues values;
  values.reserve(kNumbersPerRead);
  for (std::size_t i = position_; i < batchEnd_; ++i)
    if (SqlValue value = numberValue(numbers_[i]); std::holds_alternative<std::int64_t>(value)) {
      ++uses_[std::get<std::int64_t>(value)];
      values.push_back(std::move(value));
    }
  if (values.empty()) return;
  values.resize(kNumbersPerRead, values.back());
  static const std::string sql = selectByNumbers(kNumbersPerRead);
  for (ProductCursor cursor = store_.query(sql, values); !cursor.atEnd(); cursor.next()) {
    const std::string number = cursor.field(kNumberColumn);
    std::int64_t key = 0;
    std::from_chars(number.data(), number.data() + number.size(), key);
    found_[key] = takeRecord(cursor);
  }
}

const ProductRecord* StoredRecordSource::next() {
  while (position_ < numbers_.size()) {
    if (isStopped(stop_)) {
      stopped_ = true;
      return nullptr;
    }
    if (position_ == batchEnd_) readBatch();
    const std::string& number = numbers_[position_++];
    const SqlValue value = numberValue(number);
    if (const auto* whole = std::get_if<std::int64_t>(&value)) {
      if (auto row = found_.find(*whole); row != found_.end()) {
        // A number the batch names again keeps its product for then.
        if (--uses_[*whole] > 0)
          current_ = row->second;
        else
          current_ = std::move(found_.extract(row).mapped());
        return &current_;
      }
    } else if (std::optional<ProductRecord> record = readExportRecord(store_, number)) {
      current_ = std::move(*record);
      return &current_;
    }
    missing_.push_back(number);
  }
  return nullptr;
}

std::optional<ExportRecords> readExportRecords(ProductStore& store, const std::vector<std::string>& numbers,
                                               const StopCheck& stop) {
  ExportRecords read;
  StoredRecordSource source(store, numbers, stop);
  read.records.reserve(numbers.size());
  while (source.next()) {
    read.records.push_back(source.take());
    read.numbers.push_back(source.number());
  }
  if (source.stopped()) return std::nullopt;
  read.missing = source.missing();
  return read;
}

}  // namespace qm
