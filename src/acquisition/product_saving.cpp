/*
 * Stores products one at a time, each in its own transaction, and logs every refusal with a
 * readable form of the insert. A record without a title is turned away before a transaction
 * begins.
 */
#include "acquisition/product_saving.h"

namespace qm {
namespace {

constexpr const char* kEmptyTitle = "宝贝名称为空!";

std::string quoteDoubled(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\'' ? "''" : std::string(1, c);
  return out;
}

}  // namespace

// Serves the log only; the store runs the statement with separate values. Each value must hold a
// string, since std::get throws otherwise. Values a and b come out as 'a','b' with the closing
// bracket added last.
std::string readableInsertStatement(const ProductRecord& record, const std::string& groupKey) {
  std::string values;
  for (const SqlValue& value : productInsertValues(record, groupKey))
    values += (values.empty() ? "'" : "','") + quoteDoubled(std::get<std::string>(value));
  return productInsertHead() + values + "')";
}

SaveResult storeProduct(ProductStore& store, ErrorLog& log, const ProductRecord& record, const std::string& groupKey) {
  if (record[Slot::title].empty()) {
    log.append(kEmptyTitle);
    return {false, kEmptyTitle};
  }
  ProductStore::Transaction transaction = store.begin();
  std::string failure = transaction.execute(productInsertStatement(), productInsertValues(record, groupKey));
  // A commit the engine refuses stores nothing either, so it is logged and reported the same way.
  if (failure.empty()) failure = transaction.commit();
  if (failure.empty()) return {true, {}};
  log.append(readableInsertStatement(record, groupKey) + "\r\n" + failure);
  // Reached when either the insert or the commit failed; success has returned above.
  transaction.rollback();
  return {false, failure};
}

void storeProducts(ProductStore& store, ErrorLog& log, const std::vector<ProductRecord>& records,
                   const std::string& groupKey) {
  for (const ProductRecord& record : records) (void)storeProduct(store, log, record, groupKey);  // failures are logged
}

}  // namespace qm
