/*
 * Stores product records as table rows and logs each failure next to a readable copy of its
 * insert. storeProducts hands each record to storeProduct, which opens a transaction, lets
 * storeProductWithin check the title and run the bound insert, then commits. A true result from
 * storeProductWithin means only that the insert ran: the row lasts once the transaction's owner
 * commits.
 */
#include "product/product_saving.h"

namespace qm {
namespace {

constexpr const char* kEmptyTitle = "宝贝名称为空!";

std::string quoteDoubled(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\'' ? "''" : std::string(1, c);
  return out;
}

}  // namespace

std::string readableInsertStatement(const ProductRecord& record, const std::string& groupKey) {
  std::string values;
  // Values a and it's build up 'a','it''s and the return adds the last quote. An empty first value
  // still leaves its opening quote, so the separators stay right.
  for (const SqlValue& value : productInsertValues(record, groupKey))
    values += (values.empty() ? "'" : "','") + quoteDoubled(std::get<std::string>(value));
  return productInsertHead() + values + "')";
}

SaveResult storeProduct(ProductStore& store, ErrorLog& log, const ProductRecord& record, const std::string& groupKey) {
  ProductStore::Transaction transaction = store.begin();
  SaveResult result = storeProductWithin(transaction, log, record, groupKey);
  if (!result) return result;  // the transaction rolls back as it goes
  // A commit the engine refuses stores nothing either, so it is logged and reported the same way.
  if (std::string failure = transaction.commit(); !failure.empty()) {
    log.append(readableInsertStatement(record, groupKey) + "\r\n" + failure);
    return {false, failure};
  }
  return result;
}

SaveResult storeProductWithin(ProductStore::Transaction& transaction, ErrorLog& log, const ProductRecord& record,
                              const std::string& groupKey) {
  // Tested before any statement runs, so the caller's transaction is untouched.
  if (record[Slot::title].empty()) {
    log.append(kEmptyTitle);
    return {false, kEmptyTitle};
  }
  std::string failure = transaction.execute(productInsertStatement(), productInsertValues(record, groupKey));
  if (failure.empty()) return {true, {}};
  log.append(readableInsertStatement(record, groupKey) + "\r\n" + failure);
  return {false, failure};
}

void storeProducts(ProductStore& store, ErrorLog& log, const std::vector<ProductRecord>& records,
                   const std::string& groupKey) {
  for (const ProductRecord& record : records) (void)storeProduct(store, log, record, groupKey);  // failures are logged
}

}  // namespace qm
