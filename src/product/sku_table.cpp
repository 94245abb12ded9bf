/*
 * Turns a product's SKU text and its property codes into readable table rows. The constructor of
 * PropertyNaming cuts the three naming texts into lookup maps that own their strings, so those
 * texts may go once it is built. For each SKU entry, splitSku then peels off the plain fields and
 * hands back the codes, which names() looks up one by one through name(). skuRows takes the same
 * path with aliases alone, so a code without an alias shows as itself.
 */
#include "product/sku_table.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "product/product_record.h"
#include "textutil/text_parts.h"

namespace qm {
namespace {

// "pid:vid" and what follows it of an entry "pid:vid:rest"; nothing when the entry has no rest.
std::optional<std::pair<std::string_view, std::string_view>> codeAndRest(std::string_view entry) {
  // "1:22:red:big" gives "1:22" and "red:big": only the first two colons split. "1:22:" still
  // gives a pair, with an empty rest, which is why the callers test the rest as well.
  const std::size_t first = entry.find(':');
  const std::size_t second = first == std::string_view::npos ? first : entry.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  return std::pair{entry.substr(0, second), entry.substr(second + 1)};
}

// Splits "price:stock:outer id:properties" into the row and its properties.
std::string_view splitSku(std::string_view entry, SkuRow& row) {
  // A short entry leaves the later fields empty: "9.9:5" gives price "9.9", stock "5", an empty
  // outer id and no properties. The view returned points into the entry's text.
  std::string_view rest = entry;
  for (std::string* field : {&row.price, &row.stock, &row.outerId}) {
    const std::size_t colon = rest.find(':');
    field->assign(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return rest;  // the properties hold ':' themselves: the fourth part is the rest of the entry
}

}  // namespace

PropertyNaming::PropertyNaming(std::string_view aliases, std::string_view propertyNames, std::string_view inputText) {
  // emplace keeps the first entry when a code occurs twice; the same holds for the two maps below.
  for (std::string_view entry : splitParts(aliases, ';'))
    if (const auto split = codeAndRest(entry); split && !split->second.empty())
      aliases_.emplace(split->first, split->second);
  for (std::string_view entry : splitParts(propertyNames, ';'))
    if (const auto split = codeAndRest(entry); split && !split->second.empty()) names_.emplace(split->first, split->second);
  // Typed values belong to a property id, whatever value id the product gives them.
  const std::size_t mark = inputText.find(kInputTextSeparator);
  if (mark == std::string_view::npos) return;
  // Ids and values pair up by position; what the longer list has beyond the shorter is ignored.
  const std::vector<std::string_view> pids = splitParts(inputText.substr(0, mark), ',');
  const std::vector<std::string_view> values = splitParts(inputText.substr(mark + kInputTextSeparator.size()), ',');
  for (std::size_t i = 0; i < pids.size() && i < values.size(); ++i)
    if (!values[i].empty()) typed_.emplace(pids[i], values[i]);
}

std::string PropertyNaming::name(std::string_view pidVid) const {
  const std::string code(pidVid);
  const auto alias = aliases_.find(code);
  const auto named = names_.find(code);
  if (alias != aliases_.end()) {
    // "颜色分类:奶白色": the property's name from the service, the value as the seller calls it.
    if (named == names_.end()) return alias->second;
    // Keeps the colon of the service's name: "Colour:White" with the alias "Milk" becomes
    // "Colour:Milk". A service name without a colon has no property part to keep, so the alias
    // stands alone.
    const std::size_t colon = named->second.find(':');
    return colon == std::string::npos ? alias->second : named->second.substr(0, colon + 1) + alias->second;
  }
  if (named != names_.end()) return named->second;
  // For "20:7" this looks up "20"; a code without a colon is looked up whole.
  const auto typed = typed_.find(code.substr(0, code.find(':')));
  return typed != typed_.end() ? typed->second : code;
}

std::string PropertyNaming::names(std::string_view codes, std::string_view separator) const {
  std::string out;
  for (std::string_view code : splitParts(codes, ';')) {
    if (code.empty()) continue;
    if (!out.empty()) out += separator;
    out += name(code);
  }
  return out;
}

std::vector<SkuRow> namedSkuRows(std::string_view skus, const PropertyNaming& naming) {
  std::vector<SkuRow> rows;
  for (std::string_view entry : splitParts(skus, std::string_view(";;"))) {
    SkuRow row;
    // splitSku fills the row's other three fields while its result, the codes, is being named.
    row.properties = naming.names(splitSku(entry, row), " / ");
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string distinctPropertyNames(std::string_view names) {
  // Whole entries are compared, so "1:2:a:b" and "1:2:a:c" both stay although their code is the
  // same. The set holds views into `names`, which outlives it.
  std::unordered_set<std::string_view> seen;
  std::string out;
  for (std::string_view entry : splitParts(names, ';'))
    if (const auto split = codeAndRest(entry); split && !split->second.empty() && seen.insert(entry).second)
      out.append(entry).append(";");
  return out;
}

std::vector<SkuRow> skuRows(std::string_view skus, std::string_view propertyAliases) {
  return namedSkuRows(skus, PropertyNaming(propertyAliases, {}, {}));
}

}  // namespace qm
