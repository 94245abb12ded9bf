#pragma once
// Price rules by price range: an ordered list of ranges "from-to:*factor+addend", the last one
// open-ended ("200-:*1.2+0"), kept in Config.ini as one text joined by ";". A price p belongs to
// the range with from <= p < to, so a bound belongs to one range only; the ranges start at 0 and
// follow one another without overlap or gap.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct PriceRule {
  std::string from;
  std::string to;  // empty: no upper bound
  std::string factor;
  std::string addend;

  bool operator==(const PriceRule&) const = default;
};

// The rules of a text, or what is wrong with it (naming the entry, the ranges that overlap or
// the gap between two). An empty text gives no rules and a problem.
struct PriceRules {
  std::vector<PriceRule> rules;
  std::string problem;
};
PriceRules parsePriceRules(std::string_view text);

// The entries of a text as written, their ranges unchecked (for showing rules that overlap or
// leave a gap); nothing when an entry is malformed.
std::optional<std::vector<PriceRule>> priceRuleEntries(std::string_view text);

// The rule a seller adds after `rules`: open upward from the last one's upper bound (or its start
// when it has none, or 0), with the price unchanged.
PriceRule nextPriceRule(const std::vector<PriceRule>& rules);

// The ranges after a seller adds one: an open last range is first closed (at twice its start, or
// 100 when it starts at 0) and the new one, open, takes over from there with the price unchanged.
std::vector<PriceRule> withPriceRuleAdded(std::vector<PriceRule> rules);
// The ranges after a seller removes the one at `index`: the range before it reaches over its
// prices (the next one, when it was the first), so no gap opens.
std::vector<PriceRule> withPriceRuleRemoved(std::vector<PriceRule> rules, std::size_t index);

// What is wrong with the ranges of `rules` as a list (a start other than 0, a range that is
// empty, overlaps or gaps, an upper bound on the last or none on another); empty when nothing.
std::string priceRulesProblem(const std::vector<PriceRule>& rules);

// The text the file keeps.
std::string priceRulesText(const std::vector<PriceRule>& rules);

// The rule whose range holds `price` (a price below 0 takes the first). The rules are ones
// priceRulesProblem accepts.
const PriceRule& ruleForPrice(const std::vector<PriceRule>& rules, std::string_view price);

}  // namespace qm
