#include "export/record_preparation.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "export/listing_rules.h"
#include "settings/price_rules.h"
#include "textutil/decimal.h"
#include "textutil/encoding.h"
#include "textutil/text_cleanup.h"
#include "textutil/text_parts.h"

namespace qm {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t skipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

void replaceEvery(std::string& text, std::string_view from, std::string_view to) { text = replaceAll(text, from, to); }

// Each distinct text of `found`, in the order of its first occurrence.
std::vector<std::string> distinct(const std::vector<std::string>& found) {
  std::vector<std::string> unique;
  for (const std::string& text : found)
    if (std::find(unique.begin(), unique.end(), text) == unique.end()) unique.push_back(text);
  return unique;
}

std::string joinedWith(const std::vector<std::string_view>& parts, char separator) {
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) joined += separator;
    joined.append(parts[i]);
  }
  return joined;
}

// Names the number of value × factor + addend that is past exact reckoning, or the result.
std::string priceOutOfRange(std::string_view value, std::string_view factor, std::string_view addend) {
  std::string_view named = value;
  if (!readDecimal(factor).fits) named = factor;
  else if (!readDecimal(addend).fits) named = addend;
  const bool operandFits = readDecimal(named).fits;
  return "价格 " + std::string(value) + (operandFits ? " 改价后的结果" : " 的改价中 " + std::string(named)) + " 超过了 " +
         std::to_string(kDecimalWholeDigits) + " 位整数或 " + std::to_string(kDecimalScaleDigits) +
         " 位小数, 不能精确计算, 这个价格没有改";
}

constexpr const char* kLinkPattern = "<a(.*?)>";

// The part of a text that holds every match of kLinkPattern, so that the pattern search skips
// the rest of a long description. A match begins at "<a" ("<A" too for the engine that ignores
// case) and, its middle being as short as it can be, ends at the first ">" after that. So all
// matches lie between the first such beginning and the first ">" after the last one; both ends
// are ASCII, which never cuts a character in two. Empty when the text holds no beginning.
std::string_view linkSearchWindow(std::string_view text) {
  std::size_t first = std::string_view::npos;
  std::size_t last = std::string_view::npos;
  for (std::size_t at = text.find('<'); at != std::string_view::npos && at + 1 < text.size(); at = text.find('<', at + 1)) {
    if (text[at + 1] != 'a' && text[at + 1] != 'A') continue;
    if (first == std::string_view::npos) first = at;
    last = at;
  }
  if (first == std::string_view::npos) return {};
  const std::size_t close = text.find('>', last + 2);
  return text.substr(first, close == std::string_view::npos ? std::string_view::npos : close + 1 - first);
}

bool linksRemovable(std::string_view description) {
  // GBK never takes more bytes than UTF-8, so only a long text needs counting.
  return description.size() < kLinkRemovalLimitBytes || gbkLength(description) < kLinkRemovalLimitBytes;
}

}  // namespace

std::string priceRulesRefusal(const PanelOptions& panel) {
  if (panel.outPorp || !panel.priceRulesOn) return {};
  return parsePriceRules(panel.priceRules).problem;
}

std::optional<std::string> rewrittenPrice(std::string_view value, std::string_view factor, std::string_view addend,
                                          bool whole) {
  const DecimalReading v = readDecimal(value), f = readDecimal(factor), a = readDecimal(addend);
  if (!v.fits || !f.fits || !a.fits) return std::nullopt;
  constexpr ScaledDecimal kLimit = power10(kDecimalWholeDigits + 2 * kDecimalScaleDigits);
  ScaledDecimal product = 0;
  if (__builtin_mul_overflow(v.value, f.value, &product)) return std::nullopt;
  const ScaledDecimal sum = product + a.value * power10(kDecimalScaleDigits);  // both below 10^35
  if (sum >= kLimit || sum <= -kLimit) return std::nullopt;
  return roundedDecimalText(sum, 2 * kDecimalScaleDigits, whole ? 0 : 2);
}

long long leadingWholeNumber(std::string_view text) {
  std::size_t at = skipBlanks(text, 0);
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  long long value = 0;
  for (; at < text.size() && isDigit(text[at]); ++at)
    value = value > (std::numeric_limits<long long>::max() - 9) / 10 ? std::numeric_limits<long long>::max()
                                                                    : value * 10 + (text[at] - '0');
  return negative ? -value : value;
}

void leaveOutSalesProperties(ProductRecord& record, PatternEngine engine) {
  for (const std::string& pair : distinct(findAllMatches(engine, R"((\d*?):(\d*?);)", record[Slot::skus])))
    replaceEvery(record[Slot::props], pair, "");
  record[Slot::skus].clear();
  record[Slot::property_alias].clear();
}

namespace {

// As rewriteStockAndPrices, the SKUs still separated by ";;".
std::string rewriteStockAndPricesOfEntries(ProductRecord& record, const PanelOptions& panel, const PriceRules& ranges) {
  const long long stock = panel.chNumber ? leadingWholeNumber(panel.number) : 0;
  const bool newStock = stock > 0;
  // Rules that do not cover every price rewrite none; the export refuses them before it starts.
  const bool newPrices = panel.pricesRewritten() && (panel.priceRulesOn ? ranges.problem.empty() : !panel.multiple.empty());
  std::string problem;
  // A price past what is reckoned exactly stays as it is, and the export says so.
  const auto newPrice = [&](std::string_view value) {
    const PriceRule* rule = panel.priceRulesOn ? &ruleForPrice(ranges.rules, value) : nullptr;
    const std::string_view factor = rule ? rule->factor : panel.multiple, addend = rule ? rule->addend : panel.addPrice;
    std::optional<std::string> price = rewrittenPrice(value, factor, addend, panel.round);
    if (!price && problem.empty()) problem = priceOutOfRange(value, factor, addend);
    return price;
  };
  const std::string_view skuPriceEnding = panel.round ? ".000000" : "0000";

  const std::vector<std::string_view> entries = splitParts(record[Slot::skus], std::string_view(";;"));
  std::string skus;
  for (std::string_view entry : entries) {
    std::vector<std::string_view> parts = splitParts(entry, ':');
    if (entry.ends_with(':')) parts.emplace_back();  // a trailing empty part is still a part here
    std::string price;
    if (parts.size() > 1) {
      if (newStock) parts[1] = panel.number;
      if (newPrices) {
        if (std::optional<std::string> rewritten = newPrice(parts[0])) {
          price = std::move(*rewritten).append(skuPriceEnding);
          parts[0] = price;
        }
      }
      skus += joinedWith(parts, ':');
    } else {
      skus.append(entry);
    }
    skus += ";;";  // the line's ";" comes when the SKUs are joined, after the listing rules
  }
  record[Slot::skus] = std::move(skus);

  if (newStock) {
    const long long count = entries.empty() ? 1 : static_cast<long long>(entries.size());
    const long long total = stock > std::numeric_limits<long long>::max() / count ? std::numeric_limits<long long>::max() : stock * count;
    record[Slot::num] = std::to_string(total);
  }
  if (newPrices)
    if (std::optional<std::string> rewritten = newPrice(record[Slot::price])) record[Slot::price] = std::move(*rewritten);
  return problem;
}

}  // namespace

RunRules readRunRules(const PanelOptions& panel) {
  return {parseListingRules(panel).rules, panel.priceRulesOn ? parsePriceRules(panel.priceRules) : PriceRules{}};
}

std::string rewriteStockAndPrices(ProductRecord& record, const PanelOptions& panel) {
  std::string problem = rewriteStockAndPricesOfEntries(record, panel, readRunRules(panel).prices);
  replaceEvery(record[Slot::skus], ";;", ";");
  return problem;
}

std::string withoutLinks(std::string_view quotedDescription, PatternEngine engine) {
  std::string text(quotedDescription);
  const std::string_view window = linkSearchWindow(quotedDescription);
  if (window.empty()) return text;
  for (const std::string& link : distinct(findAllMatches(engine, kLinkPattern, window))) replaceEvery(text, link, "<a>");
  return text;
}

namespace {

// The price, stock and sales-property options applied to a record; a price that could not be
// rewritten exactly, in words, else empty. The SKU list keeps its ";;" between SKUs, so that the
// listing rules can still tell one SKU from the next.
std::string applyPanelOptions(ProductRecord& record, const PreparationOptions& options, const PriceRules& ranges) {
  const PanelOptions& panel = options.panel;
  std::string priceProblem;
  if (panel.outPorp) {
    leaveOutSalesProperties(record, options.engine);
  } else if (panel.chNumber || panel.pricesRewritten()) {
    priceProblem = rewriteStockAndPricesOfEntries(record, panel, ranges);
  }
  return priceProblem;
}

// The SKU list as the line carries it: ";" between SKUs.
void joinSkus(ProductRecord& record, const PanelOptions& panel) {
  if (!panel.outPorp) replaceEvery(record[Slot::skus], ";;", ";");
}

std::string quotedDescriptionOf(std::string_view description, const PreparationOptions& options, const Quoting& quoting) {
  std::string quoted = quotedForm(description, quoting);
  if (options.delLink && linksRemovable(description)) quoted = withoutLinks(quoted, options.engine);
  return quoted;
}

}  // namespace

ProductRecord listedRecord(const ProductRecord& stored, const PreparationOptions& options, const RunRules& rules,
                           std::string* priceProblem) {
  ProductRecord record = stored;
  std::string problem = applyPanelOptions(record, options, rules.prices);
  if (priceProblem) *priceProblem = std::move(problem);
  applyListingRules(record, rules.listing, options.bannedWords.get());
  return record;
}

ProductRecord listedRecord(const ProductRecord& stored, const PreparationOptions& options, std::string* priceProblem) {
  return listedRecord(stored, options, readRunRules(options.panel), priceProblem);
}

AssistantProduct prepareProduct(const ProductRecord& stored, const PreparationOptions& options, const Quoting& quoting) {
  return prepareProduct(stored, options, readRunRules(options.panel), quoting);
}

AssistantProduct prepareProduct(const ProductRecord& stored, const PreparationOptions& options, const RunRules& runRules,
                                const Quoting& quoting) {
  AssistantProduct product;
  const ListingRules& rules = runRules.listing;
  if (rules.changeLines()) {
    product.record = listedRecord(stored, options, runRules, &product.priceProblem);
    joinSkus(product.record, options.panel);
    product.quotedDescription = quotedDescriptionOf(product.record[Slot::desc], options, quoting);
    product.record[Slot::desc].clear();
    product.shopCategory = rules.shopCategory;
    if (!rules.postageId.empty()) product.postageId = rules.postageId;
    return product;
  }
  product.quotedDescription = quotedDescriptionOf(stored[Slot::desc], options, quoting);
  // The line takes the description in its quoted form only, so the long text is not copied again.
  ProductRecord& record = product.record;
  for (std::size_t slot = 0; slot < ProductRecord::kSlotCount; ++slot)
    if (slot != static_cast<std::size_t>(Slot::desc)) record.at(slot) = stored.at(slot);
  product.priceProblem = applyPanelOptions(record, options, runRules.prices);
  joinSkus(record, options.panel);
  return product;
}

}  // namespace qm
