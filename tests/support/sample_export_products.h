#pragma once
// Many products of the shape an export meets in a shop: a title, a 2 KB description with a link,
// properties, one SKU and food-safety text, filed under 默认分组. The export and import
// benchmarks measure against the same products.
#include <stdexcept>
#include <string>
#include <vector>

#include "product/product_store.h"

namespace qm::test {

inline std::string sampleDescription(int number) {
  std::string text = "<p><a href=\"http://shop.example/item?id=" + std::to_string(number) + "\">店铺首页</a></p>";
  while (text.size() < 2000) text += "<p>纯棉面料, 舒适透气, \"韩版\" 宽松款式 cotton, loose fit</p>\r\n";
  return text;
}

// Stores `count` sample products in one transaction and returns their numbers (1 to count on a
// new database); throws when the database refuses them.
inline std::vector<std::string> storeSampleProducts(ProductStore& store, int count) {
  ProductStore::Transaction transaction = store.begin();
  for (int i = 0; i < count; ++i) {
    const std::string failure = transaction.execute(
        "INSERT INTO \"商品数据\" (宝贝名称,宝贝类目,新旧程度,宝贝价格,宝贝数量,运费承担,宝贝描述,宝贝属性,属性文本,分类,"
        "销售属性组合,food_security,sell_point) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
        {"2024新款韩版宽松连衣裙女夏季 " + std::to_string(i), "50010850", "0", "99.00", "200", "2", sampleDescription(i),
         "20000:29534;1627207:28341;", "<:FG:>", "默认分组", "99.000000:100::1627207:28341;;",
         "prd_license_no:;design_code:;", "卖点"});
    if (!failure.empty()) throw std::runtime_error("a product was not stored: " + failure);
  }
  if (!transaction.commit().empty()) throw std::runtime_error("the products were not committed");
  std::vector<std::string> numbers;
  for (int i = 1; i <= count; ++i) numbers.push_back(std::to_string(i));
  return numbers;
}

}  // namespace qm::test
