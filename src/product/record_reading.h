#pragma once
// The checked products read back from the database for the export, with the defaults of the
// fixed slots filled in.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/stop_check.h"
#include "product/product_record.h"

namespace qm {

class ProductStore;

// The product numbered `number` as the export reads it back (defaults filled in); nothing when
// there is no such product. With `everyStoredValue` the values only the product view shows are
// read too.
std::optional<ProductRecord> readExportRecord(ProductStore& store, const std::string& number,
                                              bool everyStoredValue = false);

// The chosen products handed to the export one at a time, so that it holds one product (and one
// read's worth of them) however many were chosen.
class ExportRecordSource {
 public:
  virtual ~ExportRecordSource() = default;
  // The most products it will hand out: the progress's total.
  virtual std::size_t count() const = 0;
  // The next product found, in the list's order; valid until the next call. Nothing once the list
  // is done or a stop was asked for; a number whose product is gone is passed over into missing().
  virtual const ProductRecord* next() = 0;
  virtual bool stopped() const = 0;
  // The numbers passed over so far, in the list's order.
  virtual const std::vector<std::string>& missing() const = 0;
};

// The products of `numbers` read from the store as they are asked for, each as readExportRecord
// gives it; a product deleted before its turn is missing. The stop is asked once before each
// number. The store and the numbers must outlive it.
class StoredRecordSource final : public ExportRecordSource {
 public:
  StoredRecordSource(ProductStore& store, const std::vector<std::string>& numbers, StopCheck stop);
  std::size_t count() const override { return numbers_.size(); }
  const ProductRecord* next() override;
  bool stopped() const override { return stopped_; }
  const std::vector<std::string>& missing() const override { return missing_; }
  // The list's number of the product next() gave last.
  const std::string& number() const { return numbers_[position_ - 1]; }
  // The product next() gave last, moved out.
  ProductRecord take() { return std::move(current_); }

 private:
  void readBatch();

  ProductStore& store_;
  const std::vector<std::string>& numbers_;
  StopCheck stop_;
  std::size_t position_ = 0;  // the next number to hand out
  std::size_t batchEnd_ = 0;  // the numbers before it have been read
  // The whole-numbered products of the batch read, and how often the batch still names each.
  std::unordered_map<std::int64_t, ProductRecord> found_;
  std::unordered_map<std::int64_t, std::size_t> uses_;
  ProductRecord current_;
  std::vector<std::string> missing_;
  bool stopped_ = false;
};

// Products already read (by the check before the export), handed out as they are.
class HeldRecordSource final : public ExportRecordSource {
 public:
  explicit HeldRecordSource(const std::vector<ProductRecord>& records, std::vector<std::string> missing = {})
      : records_(records), missing_(std::move(missing)) {}
  std::size_t count() const override { return records_.size(); }
  const ProductRecord* next() override { return position_ < records_.size() ? &records_[position_++] : nullptr; }
  bool stopped() const override { return false; }
  const std::vector<std::string>& missing() const override { return missing_; }

 private:
  const std::vector<ProductRecord>& records_;
  std::vector<std::string> missing_;
  std::size_t position_ = 0;
};

// The products found for a list of numbers, and the numbers that name no product (deleted since
// the list was filled, or never there), each in the list's order.
struct ExportRecords {
  std::vector<ProductRecord> records;
  std::vector<std::string> numbers;  // each record's number

  std::vector<std::string> missing;
};
// The products of `numbers` in order, each as readExportRecord gives it; nothing when asked to
// stop before one of them.
std::optional<ExportRecords> readExportRecords(ProductStore& store, const std::vector<std::string>& numbers,
                                               const StopCheck& stop);

}  // namespace qm
