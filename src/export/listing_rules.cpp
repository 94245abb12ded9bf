/*
 * Turns the listing options into checked rules and applies those rules to a record. Parsing fills
 * one shared rule set in three steps and gives up at the first problem. Applying rewrites the
 * title, selling point and descriptions in a fixed order of edits, where a missing word list
 * simply skips the replacement of banned words.
 */
#include "export/listing_rules.h"

#include "export/contact_text.h"
#include "export/image_maps.h"
#include "export/sku_totals.h"
#include "textutil/text_parts.h"

namespace qm {
namespace {

// Accepts ASCII digits only; an empty text, a sign or a blank fails.
bool isDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// ",cid1,cid2,": ids between commas, with a comma at either end.
bool isShopCategoryList(std::string_view text) {
  // The shortest valid list is ",1,". For ",11,22," the outer commas are dropped and "11" and "22"
  // are tested.
  if (text.size() < 3 || !text.starts_with(',') || !text.ends_with(',')) return false;
  for (std::string_view id : splitParts(text.substr(1, text.size() - 2), ','))
    if (!isDigits(id)) return false;
  return true;
}

// Returns the problem, or an empty text when there is none. The rules may already be partly filled
// when it fails, so the caller must discard them then.
std::string shopValuesProblem(const ListingOptions& options, ListingRules& rules) {
  if (!options.shipFrom.empty()) {
    // Keeping an empty last part makes "浙江/杭州/" three parts, so it is refused instead of passing
    // as two.
    const std::vector<std::string_view> parts = splitParts(options.shipFrom, '/', LastPart::KeptWhenEmpty);
    if (parts.size() != 2 || trimmed(parts[0]).empty() || trimmed(parts[1]).empty())
      return "发货地应写成 省/城市, 如 浙江/杭州: " + options.shipFrom;
    rules.state = trimmed(parts[0]);
    rules.city = trimmed(parts[1]);
  }
  // Empty is allowed here and for the category: it leaves that rule unset.
  if (!options.postageId.empty() && !isDigits(options.postageId)) return "邮费模版ID 应为数字: " + options.postageId;
  if (!options.shopCategory.empty() && !isShopCategoryList(options.shopCategory))
    return "店铺类目应写成 ,类目ID,类目ID, 如 ,11,22, : " + options.shopCategory;
  rules.postageId = options.postageId;
  rules.shopCategory = options.shopCategory;
  return {};
}

std::string titleProblem(const ListingOptions& options, ListingRules& rules) {
  std::optional<std::vector<TitleReplacement>> replacements = parseTitleReplacements(options.titleReplace);
  if (!replacements) return "标题替换应写成 原词=>新词, 多条用 | 隔开: " + options.titleReplace;
  rules.titleReplacements = std::move(*replacements);
  rules.titlePrefix = options.titlePrefix;
  rules.titleSuffix = options.titleSuffix;
  if (!options.titleLimit.empty()) {
    // Six digits at most keep the number small, up to 999999. A "0" is accepted and means no
    // limit.
    if (!isDigits(options.titleLimit) || options.titleLimit.size() > 6) return "标题限长应为字节数, 如 60: " + options.titleLimit;
    rules.titleLimit = static_cast<std::size_t>(leadingNumber(options.titleLimit));
  }
  return {};
}

std::string bannedWordProblem(const ListingOptions& options, ListingRules& rules) {
  // An empty option counts as "off". The words are compared exactly, so "Replace" is reported as a
  // problem.
  if (options.bannedWords == "off" || options.bannedWords.empty()) return {};
  if (options.bannedWords == "replace") {
    rules.bannedWords = BannedWordMode::Replace;
  } else if (options.bannedWords == "block") {
    rules.bannedWords = BannedWordMode::Block;
  } else {
    return "违禁词处理应为 off, replace 或 block: " + options.bannedWords;
  }
  return {};
}

}  // namespace

// The block mode is left out because it rewrites nothing; only the replace mode alters text.
bool ListingRules::changeLines() const {
  return shopValuesSet() || !city.empty() || !titleReplacements.empty() || !titlePrefix.empty() || !titleSuffix.empty() ||
         titleLimit > 0 || bannedWords == BannedWordMode::Replace || cleanDescription || skuConsistent;
}

ParsedListingRules parseListingRules(const ListingOptions& options) {
  ParsedListingRules parsed;
  // The first problem ends the parse and is returned with fresh default rules, so no half-filled
  // set gets out.
  for (auto part : {shopValuesProblem, titleProblem, bannedWordProblem})
    if (std::string problem = part(options, parsed.rules); !problem.empty()) return {ListingRules{}, std::move(problem)};
  parsed.rules.cleanDescription = options.cleanDescription;
  parsed.rules.skuConsistent = options.skuConsistent;
  return parsed;
}

// Replacements see only the product's own title, not the prefix or suffix, while the later steps
// work on the joined text.
std::string listedTitle(std::string_view title, const ListingRules& rules, const BannedWordList* words) {
  std::string text = rules.titlePrefix + withTitleReplacements(title, rules.titleReplacements) + rules.titleSuffix;
  // Comes before the limit, because a cut made first could split a banned word and hide it, and a
  // replacement could change the length again.
  if (rules.bannedWords == BannedWordMode::Replace && words) text = withoutBannedWords(text, *words, false);
  if (rules.titleLimit > 0) text = titleWithinBytes(text, rules.titleLimit);
  return text;
}

std::string listedDescription(std::string_view description, const ListingRules& rules, const BannedWordList* words) {
  std::string text(description);
  if (rules.cleanDescription) text = withoutContacts(withoutImageMaps(text));
  // The last argument marks the text as HTML; titles and selling points pass false.
  if (rules.bannedWords == BannedWordMode::Replace && words) text = withoutBannedWords(text, *words, true);
  return text;
}

// The description comes as an argument and the record's own desc slot is not read, so the caller
// must pass the text it means to export.
std::string firstBannedWord(const ProductRecord& record, std::string_view description, const BannedWordList& words) {
  const std::pair<std::string_view, bool> texts[] = {
      {record[Slot::title], false}, {record[Slot::sell_point], false}, {description, true}, {record[Slot::wireless_desc], true}};
  // Fields are tried in the order listed, and the first hit of the first field that has one is
  // returned.
  for (const auto& [text, markup] : texts)
    if (const std::vector<BannedWordHit> hits = bannedWordsIn(text, words, markup); !hits.empty()) return hits.front().entry->word;
  return {};
}

void applyListingRules(ProductRecord& record, const ListingRules& rules, const BannedWordList* words) {
  // State and city are replaced as a pair, so a product never gets the seller's state with its old
  // city. The postage template and shop category are not written here.
  if (!rules.state.empty()) {
    record[Slot::location_state] = rules.state;
    record[Slot::location_city] = rules.city;
  }
  record[Slot::title] = listedTitle(record[Slot::title], rules, words);
  if (rules.bannedWords == BannedWordMode::Replace && words)
    record[Slot::sell_point] = withoutBannedWords(record[Slot::sell_point], *words, false);
  // Both descriptions go through the same clean-up and word replacement.
  for (Slot description : {Slot::desc, Slot::wireless_desc})
    record[description] = listedDescription(record[description], rules, words);
  if (rules.skuConsistent) makeConsistentWithSkus(record);
}

}  // namespace qm
