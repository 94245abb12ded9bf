#pragma once
// The totals of a product's SKUs, against which the assistant checks the item's own stock and
// price: the item's stock must be the sum of its SKUs' and its price inside their price range.
#include <optional>
#include <string>
#include <string_view>

#include "product/product_record.h"
#include "textutil/decimal.h"

namespace qm {

// The SKUs of a SKU list as stored ("price:stock:outer id:properties;;" each, properties
// "pid:vid;pid:vid").
struct SkuTotals {
  std::size_t count = 0;
  long long stock = 0;
  ScaledDecimal lowest = 0;
  ScaledDecimal highest = 0;
};
// Nothing when the list holds no SKU.
std::optional<SkuTotals> skuTotals(std::string_view skus);

// What contradicts the SKUs in a prepared record, in words; empty when nothing does (or it has
// no SKUs).
struct SkuContradiction {
  std::string stock;  // e.g. "宝贝数量 99 与 SKU 库存合计 7 不符"
  std::string price;  // e.g. "宝贝价格 50.00 不在 SKU 价格 10.00-12.00 之内"
};
SkuContradiction skuContradiction(const ProductRecord& record);

// The stock made the SKUs' sum and, when the price lies outside their range, the lowest SKU
// price with 2 decimals.
void makeConsistentWithSkus(ProductRecord& record);

}  // namespace qm
