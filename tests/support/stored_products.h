#pragma once
// Products written straight into a store for tests of what reads them back.
#include <string>
#include <vector>

#include "product/product_store.h"

namespace qm::test {

struct StoredProduct {
  std::string title;
  std::string groupKey;
  std::string price = "1";
  std::string itemId = "1001";
  std::string attributes = {};
};

inline std::string storeProducts(ProductStore& store, const std::vector<StoredProduct>& products) {
  for (const StoredProduct& p : products) {
    std::string error = store.write("INSERT INTO 商品数据 (宝贝名称, 分类, 宝贝价格, 宝贝链接, 宝贝属性) VALUES (?,?,?,?,?)",
                                    {p.title, p.groupKey, p.price, p.itemId, p.attributes});
    if (!error.empty()) return error;
  }
  return {};
}

// The titles filed under `groupKey`, in stored order.
inline std::vector<std::string> titlesUnder(ProductStore& store, const std::string& groupKey) {
  std::vector<std::string> titles;
  for (ProductCursor c = store.query("SELECT 宝贝名称 FROM 商品数据 WHERE 分类=? ORDER BY 编号", {groupKey}); !c.atEnd(); c.next())
    titles.push_back(c.field(0));
  return titles;
}

}  // namespace qm::test
