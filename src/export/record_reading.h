#pragma once
// The checked products read back from the database for the export, with the defaults of the
// fixed slots filled in.
#include <optional>
#include <string>
#include <vector>

#include "base/start_stop_command.h"
#include "product/product_record.h"

namespace qm {

class ProductStore;

// The product numbered `number` as the export reads it back (defaults filled in); every slot
// empty when there is no such product.
ProductRecord readExportRecord(ProductStore& store, const std::string& number);
// The products of `numbers` in order, each as readExportRecord gives it; nothing when asked to
// stop before one of them.
std::optional<std::vector<ProductRecord>> readExportRecords(ProductStore& store, const std::vector<std::string>& numbers,
                                                            const StopCheck& stop);

}  // namespace qm
