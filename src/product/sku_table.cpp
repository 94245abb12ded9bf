#include "product/sku_table.h"

#include <unordered_map>

#include "textutil/text_parts.h"

namespace qm {
namespace {

// "pid:vid:name;..." keyed by "pid:vid".
std::unordered_map<std::string_view, std::string_view> aliasNames(std::string_view aliases) {
  std::unordered_map<std::string_view, std::string_view> names;
  for (std::string_view entry : splitParts(aliases, ';')) {
    const std::size_t first = entry.find(':');
    const std::size_t second = first == std::string_view::npos ? first : entry.find(':', first + 1);
    if (second != std::string_view::npos) names.emplace(entry.substr(0, second), entry.substr(second + 1));
  }
  return names;
}

}  // namespace

std::vector<SkuRow> skuRows(std::string_view skus, std::string_view propertyAliases) {
  const auto names = aliasNames(propertyAliases);
  std::vector<SkuRow> rows;
  for (std::string_view entry : splitParts(skus, std::string_view(";;"))) {
    // The properties hold ':' themselves: the fourth part is the rest of the entry.
    SkuRow row;
    std::string_view rest = entry;
    for (std::string* field : {&row.price, &row.stock, &row.outerId}) {
      const std::size_t colon = rest.find(':');
      field->assign(rest.substr(0, colon));
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    for (std::string_view value : splitParts(rest, ';')) {
      const auto named = names.find(value);
      if (!row.properties.empty()) row.properties += " / ";
      row.properties += named == names.end() ? value : named->second;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace qm
