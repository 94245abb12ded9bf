#pragma once
// What the export does to a product before writing its line: sales properties left out, or stock
// and prices rewritten; the SKU list's ";;" made ";"; the description quoted, with its links
// removed when the settings ask for it.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "package/assistant_csv.h"
#include "export/banned_words.h"
#include "export/listing_rules.h"
#include "product/product_record.h"
#include "settings/price_rules.h"
#include "settings/settings.h"
#include "textutil/pattern_helper.h"

namespace qm {

// Descriptions of this many GBK bytes or more keep their links.
inline constexpr std::size_t kLinkRemovalLimitBytes = 500000;

struct PreparationOptions {
  PanelOptions panel;  // OutPorp, ChNumber/Number, ChPrice/Multiple/AddPrice, Round, the listing rules
  bool delLink = true;
  PatternEngine engine = PatternEngine::Helper;
  // The run directory's word list; needed when the listing rules replace banned words.
  std::shared_ptr<const BannedWordList> bannedWords;
};

// The rules an export's options carry as text, read once when the run starts: every product of
// the run is prepared by the same rules, whatever the settings panel shows meanwhile.
struct RunRules {
  ListingRules listing;
  PriceRules prices;  // the price ranges; none when they are off
};
RunRules readRunRules(const PanelOptions& panel);

// value × factor + addend, each read as the decimal number its text begins with (0 when none),
// rounded half away from zero to 2 decimals, or to a whole number, and written with exactly that
// many decimals. Exact for numbers of up to 18 whole digits and 8 decimals; nothing when a number
// or the result is past that.
std::optional<std::string> rewrittenPrice(std::string_view value, std::string_view factor, std::string_view addend,
                                          bool whole);

// Why the price rules the options ask for cannot be applied (named as the settings panel names
// them); empty when the options use none or they are sound.
std::string priceRulesRefusal(const PanelOptions& panel);

// The whole number a text begins with (0 when none), as the stock box is read.
long long leadingWholeNumber(std::string_view text);

// The property pairs of the SKUs removed from `props`; `skus` and `property_alias` emptied.
void leaveOutSalesProperties(ProductRecord& record, PatternEngine engine);
// The stock and price options applied to the SKUs, `num` and `price`. A price past exact
// reckoning stays as it is; empty when there was none, else which (in words).
std::string rewriteStockAndPrices(ProductRecord& record, const PanelOptions& panel);

// Every "<a ...>" tag of a (quoted) description made "<a>".
std::string withoutLinks(std::string_view quotedDescription, PatternEngine engine);

// The stored product with every export rule applied (prices, stock, sales properties, the
// listing rules), its description still in its slot and unquoted: what the check looks at.
// A price it could not rewrite exactly goes, in words, to `priceProblem` when given.
ProductRecord listedRecord(const ProductRecord& stored, const PreparationOptions& options, const RunRules& rules,
                           std::string* priceProblem = nullptr);
// The same for a single product, its rules read from `options`.
ProductRecord listedRecord(const ProductRecord& stored, const PreparationOptions& options,
                           std::string* priceProblem = nullptr);

// The product ready for its line. `stored` is taken as read back from the database; the
// prepared record leaves its description slot empty, the description being in quoted form beside it.
AssistantProduct prepareProduct(const ProductRecord& stored, const PreparationOptions& options, const RunRules& rules,
                                const Quoting& quoting);
// The same for a single product, its rules read from `options`.
AssistantProduct prepareProduct(const ProductRecord& stored, const PreparationOptions& options, const Quoting& quoting);

}  // namespace qm
