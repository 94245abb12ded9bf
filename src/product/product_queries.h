#pragma once
// Every statement the program runs on the product table, each named for what it does. Callers
// say which products and what to do with them; only this folder spells the table, its columns
// and the statements (saving: product_saving.h, reading whole records: record_reading.h).
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "product/product_store.h"

namespace qm {

// Deletes the products numbered `numbers` (as the database gave them) in one transaction; a
// number that is no whole number names no product. Empty on success, else the engine's error
// text, and nothing is deleted.
[[nodiscard]] std::string deleteProductsByNumber(ProductStore& store, const std::vector<std::string>& numbers);

// How many products are filed under `groupKey`.
std::size_t countGroupProducts(ProductStore& store, const std::string& groupKey);
// Deletes every product filed under `groupKey`, within the caller's transaction. The engine's
// error text, empty on success.
[[nodiscard]] std::string deleteGroupProducts(ProductStore::Transaction& transaction, const std::string& groupKey);
// Files every product of group `from` under `to`, within the caller's transaction. A moved
// product's description media stay where its description points: a product stored before its
// media key was kept takes the key it leaves as that key.
[[nodiscard]] std::string moveGroupProducts(ProductStore::Transaction& transaction, const std::string& from,
                                            const std::string& to);

// What names a product's files.
struct ProductFiles {
  std::string groupKey;  // 分类
  std::string pictures;  // 宝贝图片
  std::string title;     // 宝贝名称
  std::string mediaGroupKey;  // 媒体分组; empty for products stored before it was kept

  // The key naming the product's description media folder.
  const std::string& mediaGroup() const { return mediaGroupKey.empty() ? groupKey : mediaGroupKey; }
};
// The files of the stored products numbered `numbers`, read before they are deleted.
std::vector<ProductFiles> filesOfProducts(ProductStore& store, const std::vector<std::string>& numbers);
// The files of every product filed under `groupKey`.
std::vector<ProductFiles> filesOfGroup(ProductStore& store, const std::string& groupKey);
// The files of the products whose description media live in the media folder of `mediaGroup`:
// those stored under it, and those stored before the key was kept that are filed under it.
std::vector<ProductFiles> filesOfMediaGroup(ProductStore& store, const std::string& mediaGroup);

// What tells a stored product from another of its group when a package is imported.
struct ProductIdentity {
  std::string itemId;    // 宝贝链接
  std::string title;     // 宝贝名称
  std::string pictures;  // 宝贝图片
};
std::vector<ProductIdentity> identitiesOfGroup(ProductStore& store, const std::string& groupKey);

// Sets the properties (宝贝属性) of the product numbered `number`, within the caller's transaction.
[[nodiscard]] std::string updateProductProperties(ProductStore::Transaction& transaction, const std::string& number,
                                                  const std::string& properties);

// The product list's select: the columns of ListColumn, in that order.
enum class ProductOrder { Stored, PriceAscending, PriceDescending, TitleAscending, TitleDescending };
enum ListColumn : std::size_t {
  kListNumber,
  kListTitle,
  kListCategoryId,
  kListPrice,
  kListPictures,
  kListAttributes,
  kListInputText,
  kListItemId,
  kListColumnCount
};
// The select a fill runs and the values it binds.
struct ProductQuery {
  std::string sql;
  SqlValues values;
};
// The products filed under `groupKey` (every product when absent) in `order`; only the columns
// the list shows and keeps, since the descriptions would make a large group slow.
ProductQuery productListQuery(const std::optional<std::string>& groupKey, ProductOrder order);

}  // namespace qm
