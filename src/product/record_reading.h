#pragma once
// The checked products read back from the database for the export, with the defaults of the
// fixed slots filled in.
#include <optional>
#include <string>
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
