#pragma once
// Fetched products become rows of 商品数据, filed under the group that was current when the
// download run started. Each product is stored in a transaction of its own, so one failure never
// undoes another; what fails is written to the error log.
#include <string>
#include <vector>

#include "base/error_log.h"
#include "product/product_record.h"
#include "product/product_store.h"

namespace qm {

// Whether a product was stored, and when not, why: "宝贝名称为空!" or the engine's error text.
struct SaveResult {
  bool stored = false;
  std::string failure;
  explicit operator bool() const { return stored; }
};

// A record without a title is not stored ("宝贝名称为空!" is logged); a statement the database
// refuses is logged with the engine's error text.
[[nodiscard]] SaveResult storeProduct(ProductStore& store, ErrorLog& log, const ProductRecord& record,
                                      const std::string& groupKey);

// The same inside a transaction the caller commits: a statement the database refuses undoes only
// itself, and is logged and reported the same way.
[[nodiscard]] SaveResult storeProductWithin(ProductStore::Transaction& transaction, ErrorLog& log,
                                            const ProductRecord& record, const std::string& groupKey);

// storeProduct for each record in turn; a failure never stops the next record.
void storeProducts(ProductStore& store, ErrorLog& log, const std::vector<ProductRecord>& records,
                   const std::string& groupKey);

// The insert with the record's values written inline, single quotes doubled: what the error log
// shows a reader. It is never run; the stored statement binds its values.
std::string readableInsertStatement(const ProductRecord& record, const std::string& groupKey);

}  // namespace qm
