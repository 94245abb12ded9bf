#pragma once
// The rules that make a copied product a listing the seller may publish: their own shop's
// values, title rules, banned words, description clean-up and SKU totals. They apply to the
// lines an export writes; a stored product never changes.
#include <string>
#include <vector>

#include "export/banned_words.h"
#include "export/title_rules.h"
#include "product/product_record.h"
#include "settings/settings.h"

namespace qm {

enum class BannedWordMode { Off, Replace, Block };

struct ListingRules {
  std::string state;         // 省 in place of the product's own; empty keeps it
  std::string city;          // 城市
  std::string postageId;     // 邮费模版ID; empty keeps the 0 the file always had
  std::string shopCategory;  // 店铺类目
  std::vector<TitleReplacement> titleReplacements;
  std::string titlePrefix;
  std::string titleSuffix;
  std::size_t titleLimit = 0;  // GBK bytes; 0 none
  BannedWordMode bannedWords = BannedWordMode::Off;
  bool cleanDescription = false;
  bool skuConsistent = false;

  bool shopValuesSet() const { return !state.empty() || !postageId.empty() || !shopCategory.empty(); }
  // Whether any rule can change a line.
  bool changeLines() const;
};

// The rules of the options as the file keeps them, or what is wrong with them (naming the
// option as the settings panel does); the rules are all off when something is.
struct ParsedListingRules {
  ListingRules rules;
  std::string problem;
};
ParsedListingRules parseListingRules(const ListingOptions& options);

// A description (HTML) as the rules export it: image maps and contact text removed when the
// clean-up is on, banned words replaced between the tags when that mode is on.
std::string listedDescription(std::string_view description, const ListingRules& rules, const BannedWordList* words);

// The rules applied to a record whose prices and SKUs are prepared and whose description is in
// its slot: ship-from, title, selling point, both descriptions and the SKU totals. `words` is
// needed only in the replace mode.
void applyListingRules(ProductRecord& record, const ListingRules& rules, const BannedWordList* words);

// The first word of `words` a prepared product holds in its title, selling point or either
// description (between tags); empty when none.
std::string firstBannedWord(const ProductRecord& record, std::string_view description, const BannedWordList& words);

// The title as the rules export it: replacements, prefix and suffix, banned words (replace mode),
// then the limit.
std::string listedTitle(std::string_view title, const ListingRules& rules, const BannedWordList* words);

}  // namespace qm
