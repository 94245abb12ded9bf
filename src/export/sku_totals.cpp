/*
 * Adds up a stored SKU list in one pass and holds the item's own stock and price against the
 * result. The check that words a contradiction and the repair that removes it both start from the
 * same totals and the same range test, so a repaired record passes the check.
 */
#include "export/sku_totals.h"

#include <algorithm>
#include <limits>

#include "product/sku_table.h"
#include "textutil/text_parts.h"

namespace qm {
namespace {

std::string priceText(ScaledDecimal value, int decimals) { return roundedDecimalText(value, kDecimalScaleDigits, decimals); }

}  // namespace

std::optional<SkuTotals> skuTotals(std::string_view skus) {
  SkuTotals totals;
  for (const SkuRow& row : skuRows(skus, {})) {
    const ScaledDecimal price = leadingDecimal(row.price);
    // A negative stock counts as 0, so it cannot lower the sum of the others.
    const long long stock = std::max(0LL, leadingNumber(row.stock));
    // The room left is compared before adding, as the sum itself could overflow; past the limit
    // the total stays at the maximum.
    totals.stock = stock > std::numeric_limits<long long>::max() - totals.stock ? std::numeric_limits<long long>::max()
                                                                                 : totals.stock + stock;
    // The first row sets both ends; otherwise the initial 0 would remain the lowest price.
    if (totals.count == 0 || price < totals.lowest) totals.lowest = price;
    if (totals.count == 0 || price > totals.highest) totals.highest = price;
    ++totals.count;
  }
  if (totals.count == 0) return std::nullopt;
  return totals;
}

SkuContradiction skuContradiction(const ProductRecord& record) {
  SkuContradiction found;
  const std::optional<SkuTotals> totals = skuTotals(record[Slot::skus]);
  if (!totals) return found;
  if (leadingNumber(record[Slot::num]) != totals->stock)
    found.stock = "宝贝数量 " + record[Slot::num] + " 与 SKU 库存合计 " + std::to_string(totals->stock) + " 不符";
  const ScaledDecimal price = leadingDecimal(record[Slot::price]);
  if (price < totals->lowest || price > totals->highest)
    found.price = "宝贝价格 " + record[Slot::price] + " 不在 SKU 价格 " + priceText(totals->lowest, 2) + "-" +
                  priceText(totals->highest, 2) + " 之内";
  return found;
}

void makeConsistentWithSkus(ProductRecord& record) {
  const std::optional<SkuTotals> totals = skuTotals(record[Slot::skus]);
  if (!totals) return;
  record[Slot::num] = std::to_string(totals->stock);
  const ScaledDecimal price = leadingDecimal(record[Slot::price]);
  // Both ends belong to the range: with 10.00-12.00, a price of 12.00 stays and 50.00 becomes
  // 10.00.
  if (price < totals->lowest || price > totals->highest) record[Slot::price] = priceText(totals->lowest, 2);
}

}  // namespace qm
