#pragma once
// A product's SKU list ("price:stock:outer id:properties;;" per SKU, properties "pid:vid;...")
// as the rows of a table, each property named by the record's property aliases
// ("pid:vid:name;...") where they name it.
#include <string>
#include <string_view>
#include <unordered_map>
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

// The names a product keeps for its property values ("pid:vid"), as a seller reads them: the
// seller's alias first, then the service's "name:value" (the record's property_names), then a
// value typed for the property (属性文本, "pids<:FG:>values"); the code itself where none is kept.
class PropertyNaming {
 public:
  PropertyNaming(std::string_view aliases, std::string_view propertyNames, std::string_view inputText);
  std::string name(std::string_view pidVid) const;
  // "pid:vid;pid:vid;..." named one by one and joined by `separator`.
  std::string names(std::string_view codes, std::string_view separator) const;

 private:
  std::unordered_map<std::string, std::string> aliases_, names_, typed_;
};

// The SKU rows with every property named as PropertyNaming names it.
std::vector<SkuRow> namedSkuRows(std::string_view skus, const PropertyNaming& naming);

// "pid:vid:name:value;" entries, each once, in the order first met; malformed entries go.
std::string distinctPropertyNames(std::string_view names);

}  // namespace qm
