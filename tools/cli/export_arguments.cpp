#include "export_arguments.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "groups/group_tree.h"
#include "settings/price_rules.h"
#include "textutil/text_parts.h"

namespace qm::cli {
namespace {

bool isWholeNumber(std::string_view text) {
  if (text.empty() || text.size() > 18) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<std::vector<std::string>> productNumbers(std::string_view list) {
  std::vector<std::string> numbers;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string_view number = list.substr(start, comma - start);
    if (!isWholeNumber(number)) return std::nullopt;
    numbers.emplace_back(number);
    start = comma + 1;
  }
  return numbers;
}

// The price flags as they arrive, checked together at the end.
struct PriceFlags {
  std::optional<std::string> factor, addend, rules;
};

// A flag that takes a value: what it does with it, and the problem when the value is wrong.
using ValueFlag = std::function<std::string(ExportArguments&, PriceFlags&, const std::string&)>;

std::string setText(std::string& field, const std::string& value) {
  field = value;
  return {};
}

const std::vector<std::pair<std::string_view, ValueFlag>>& valueFlags() {
  static const std::vector<std::pair<std::string_view, ValueFlag>> flags = {
      {"--run-dir", [](ExportArguments& a, PriceFlags&, const std::string& v) { return setText(a.runDirectory, v); }},
      {"--out", [](ExportArguments& a, PriceFlags&, const std::string& v) { return setText(a.out, v); }},
      {"--group", [](ExportArguments& a, PriceFlags&, const std::string& v) { return setText(a.group, v); }},
      {"--ids",
       [](ExportArguments& a, PriceFlags&, const std::string& v) {
         return (a.ids = productNumbers(v)) ? std::string() : "--ids takes product numbers separated by commas";
       }},
      {"--price-factor", [](ExportArguments&, PriceFlags& p, const std::string& v) { return (p.factor = v, std::string()); }},
      {"--price-add", [](ExportArguments&, PriceFlags& p, const std::string& v) { return (p.addend = v, std::string()); }},
      {"--price-rules", [](ExportArguments&, PriceFlags& p, const std::string& v) { return (p.rules = v, std::string()); }},
      {"--stock",
       [](ExportArguments& a, PriceFlags&, const std::string& v) {
         if (!isWholeNumber(v)) return std::string("--stock takes a whole number");
         a.panel.chNumber = true;
         a.panel.number = v;
         return std::string();
       }},
      {"--ship-from", [](ExportArguments& a, PriceFlags&, const std::string& v) { return (a.listing.shipFrom = v, std::string()); }},
      {"--postage-id", [](ExportArguments& a, PriceFlags&, const std::string& v) { return (a.listing.postageId = v, std::string()); }},
      {"--shop-category",
       [](ExportArguments& a, PriceFlags&, const std::string& v) { return (a.listing.shopCategory = v, std::string()); }},
      {"--title-replace",
       [](ExportArguments& a, PriceFlags&, const std::string& v) {
         if (v.find('|') != std::string::npos) return std::string("--title-replace takes one OLD=>NEW without |");
         a.listing.titleReplace.push_back(v);
         return std::string();
       }},
      {"--title-prefix", [](ExportArguments& a, PriceFlags&, const std::string& v) { return (a.listing.titlePrefix = v, std::string()); }},
      {"--title-suffix", [](ExportArguments& a, PriceFlags&, const std::string& v) { return (a.listing.titleSuffix = v, std::string()); }},
      {"--title-limit", [](ExportArguments& a, PriceFlags&, const std::string& v) { return (a.listing.titleLimit = v, std::string()); }},
      {"--banned-words",
       [](ExportArguments& a, PriceFlags&, const std::string& v) { return (a.listing.bannedWords = v, std::string()); }},
  };
  return flags;
}

// The switches without a value; false for an unknown flag.
bool takeSwitch(std::string_view flag, ExportArguments& arguments) {
  if (flag == "--round") return arguments.panel.round = true;
  if (flag == "--no-sales-props") return arguments.panel.outPorp = true;
  if (flag == "--clean-description") return arguments.listing.cleanDescription = true;
  if (flag == "--sku-consistent") return arguments.listing.skuConsistent = true;
  if (flag == "--check") return arguments.check = true;
  return false;
}

std::string applyPriceFlags(const PriceFlags& price, PanelOptions& panel) {
  for (const auto& [name, number] : {std::pair{"--price-factor", price.factor}, std::pair{"--price-add", price.addend}})
    if (number && !isDecimalNumber(*number)) return std::string(name) + " takes a decimal number";
  if (price.rules && (price.factor || price.addend)) return "--price-rules replaces --price-factor and --price-add";
  if (price.rules) {
    if (const PriceRules parsed = parsePriceRules(*price.rules); !parsed.problem.empty()) return "--price-rules: " + parsed.problem;
    panel.chPrice = true;
    panel.priceRulesOn = true;
    panel.priceRules = *price.rules;
  }
  if (price.factor || price.addend) {
    panel.chPrice = true;
    panel.multiple = price.factor.value_or("1");
    panel.addPrice = price.addend.value_or("0");
  }
  return {};
}

}  // namespace

void ListingFlags::applyTo(ListingOptions& listing) const {
  for (const auto& [flag, field] :
       {std::pair{&shipFrom, &listing.shipFrom}, std::pair{&postageId, &listing.postageId},
        std::pair{&shopCategory, &listing.shopCategory}, std::pair{&titlePrefix, &listing.titlePrefix},
        std::pair{&titleSuffix, &listing.titleSuffix}, std::pair{&titleLimit, &listing.titleLimit},
        std::pair{&bannedWords, &listing.bannedWords}})
    if (*flag) *field = **flag;
  if (!titleReplace.empty()) {
    listing.titleReplace.clear();
    for (const std::string& entry : titleReplace) listing.titleReplace += (listing.titleReplace.empty() ? "" : "|") + entry;
  }
  listing.cleanDescription = listing.cleanDescription || cleanDescription;
  listing.skuConsistent = listing.skuConsistent || skuConsistent;
}

std::optional<ExportArguments> parseExportArguments(int argc, char** argv, ArgumentsFor command, std::string* problem) {
  ExportArguments arguments;
  arguments.group = kDefaultGroupName;
  PriceFlags price;
  for (int i = 0; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (takeSwitch(flag, arguments) && !(command == ArgumentsFor::Check && flag == "--check")) continue;
    const auto& flags = valueFlags();
    const auto known = std::find_if(flags.begin(), flags.end(), [&](const auto& entry) { return entry.first == flag; });
    if (known == flags.end() || (command == ArgumentsFor::Check && flag == "--out")) {
      *problem = "unknown option " + std::string(flag);
      return std::nullopt;
    }
    if (i + 1 >= argc) {
      *problem = std::string(flag) + " needs a value";
      return std::nullopt;
    }
    if (*problem = known->second(arguments, price, argv[++i]); !problem->empty()) return std::nullopt;
  }
  if (*problem = applyPriceFlags(price, arguments.panel); !problem->empty()) return std::nullopt;
  arguments.priceFlags = price.rules || price.factor || price.addend;
  if (command == ArgumentsFor::Export && arguments.out.empty()) {
    *problem = "--out is required";
    return std::nullopt;
  }
  return arguments;
}

}  // namespace qm::cli
