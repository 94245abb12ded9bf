#pragma once
// A product's SKU list ("price:stock:outer id:properties;;" per SKU, properties "pid:vid;...")
// as the rows of a table, each property named by the record's property aliases
// ("pid:vid:name;...") where they name it.
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct SkuRow {
  std::string properties;  // the names of its property values, joined by " / "
  std::string price;
  std::string stock;
  std::string outerId;

  bool operator==(const SkuRow&) const = default;
};

std::vector<SkuRow> skuRows(std::string_view skus, std::string_view propertyAliases);

}  // namespace qm
