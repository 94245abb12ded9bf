/*
 * Converts price rules between their one-line text and a list, edits that list, and picks the rule
 * for a price. Parsing has two stages: readEntries checks the form of each entry, then
 * priceRulesProblem checks how the ranges fit together. priceRuleEntries stops after the first
 * stage, while parsePriceRules runs both and hands out rules only when neither finds a problem.
 * Bounds stay as text in PriceRule and are turned into ScaledDecimal wherever they are compared or
 * doubled.
 */
#include "settings/price_rules.h"

#include "textutil/decimal.h"
#include "textutil/text_parts.h"

namespace qm {
namespace {

// "a-b" or "a-" as the user reads it.
std::string rangeText(const PriceRule& rule) { return rule.from + "-" + rule.to; }

// Signs are refused because "-" separates the two bounds of a range: "5--3" splits into "5" and
// "-3", and the second is rejected here. The factor is held to the same test; the addend may be
// negative.
bool isBound(std::string_view text) { return isDecimalNumber(text) && !text.starts_with('-') && !text.starts_with('+'); }

// One entry "from-to:*factor+addend" ("x" may stand for "*", "-" for "+"); empty when malformed.
std::optional<PriceRule> parseEntry(std::string_view entry) {
  entry = trimmed(entry);
  const std::size_t colon = entry.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view range = trimmed(entry.substr(0, colon));
  std::string_view change = trimmed(entry.substr(colon + 1));
  const std::size_t dash = range.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  PriceRule rule{std::string(trimmed(range.substr(0, dash))), std::string(trimmed(range.substr(dash + 1))), {}, {}};
  if (!isBound(rule.from) || (!rule.to.empty() && !isBound(rule.to))) return std::nullopt;
  if (change.empty() || (change[0] != '*' && change[0] != 'x' && change[0] != 'X')) return std::nullopt;
  change.remove_prefix(1);
  // Splits what follows the "*": "1.5+2" gives factor "1.5" and addend "+2". The search starts at
  // 1, so a leading sign stays in the factor and isBound rejects it.
  const std::size_t sign = change.find_first_of("+-", 1);
  rule.factor = std::string(trimmed(change.substr(0, sign)));
  // The sign is kept with the addend so that "-2" stays negative; without a sign the addend is
  // "0".
  rule.addend = sign == std::string_view::npos ? "0" : std::string(trimmed(change.substr(sign)));
  if (rule.addend.starts_with('+')) rule.addend.erase(0, 1);
  if (!isBound(rule.factor) || !isDecimalNumber(rule.addend)) return std::nullopt;
  return rule;
}

// The entries of a text as written; nothing at the first malformed one, which `malformed` then
// names when given.
std::optional<std::vector<PriceRule>> readEntries(std::string_view text, std::string_view* malformed) {
  std::vector<PriceRule> rules;
  for (std::string_view entry : splitParts(text, ';')) {
    // Blank parts are skipped, so a trailing ";" or a doubled one is no error.
    if (trimmed(entry).empty()) continue;
    std::optional<PriceRule> rule = parseEntry(entry);
    if (!rule) {
      // The view points into `text`, so it may be used only while that text lives; parsePriceRules
      // copies it into its message.
      if (malformed) *malformed = trimmed(entry);
      return std::nullopt;
    }
    rules.push_back(std::move(*rule));
  }
  return rules;
}

}  // namespace

std::optional<std::vector<PriceRule>> priceRuleEntries(std::string_view text) { return readEntries(text, nullptr); }

PriceRules parsePriceRules(std::string_view text) {
  PriceRules parsed;
  std::string_view malformed;
  std::optional<std::vector<PriceRule>> rules = readEntries(text, &malformed);
  if (!rules) {
    parsed.problem = "价格规则 \"" + std::string(malformed) + "\" 格式不对, 应为 起价-止价:*倍数+加数, 如 0-50:*1.5+2";
    return parsed;
  }
  parsed.problem = priceRulesProblem(*rules);
  // Rules with a range problem are withheld, leaving `rules` empty whenever `problem` is set.
  if (parsed.problem.empty()) parsed.rules = std::move(*rules);
  return parsed;
}

PriceRule nextPriceRule(const std::vector<PriceRule>& rules) {
  if (rules.empty()) return {"0", {}, "1", "0"};
  // After an open last range, from that range's start: the check then asks for its upper bound.
  const PriceRule& last = rules.back();
  return {last.to.empty() ? last.from : last.to, {}, "1", "0"};
}

namespace {
// A bound as a seller types it: whole when it is, else with two decimals.
std::string boundText(ScaledDecimal value) {
  // A value with no fraction prints without decimals: 12.5 doubled gives "25", while 12.25 doubled
  // gives "24.50".
  return roundedDecimalText(value, kDecimalScaleDigits, value % power10(kDecimalScaleDigits) == 0 ? 0 : 2);
}
constexpr int kFirstClosedBound = 100;  // where an open range from 0 is closed when one is added
}  // namespace

std::vector<PriceRule> withPriceRuleAdded(std::vector<PriceRule> rules) {
  if (!rules.empty() && rules.back().to.empty()) {
    const ScaledDecimal from = leadingDecimal(rules.back().from);
    // The last range must be closed before nextPriceRule looks at it, so that the new one starts
    // at the bound set here. "200-" becomes "200-400" and is followed by "400-"; "0-" becomes
    // "0-100", as doubling 0 would leave it empty.
    rules.back().to = from > 0 ? boundText(from * 2) : std::to_string(kFirstClosedBound);
  }
  rules.push_back(nextPriceRule(rules));
  return rules;
}

// From 0-50, 50-200, 200-, removing index 1 gives 0-200, 200-; removing the last gives 0-50, 50-,
// since its empty upper bound is copied too. Removing the only rule leaves an empty list, which
// priceRulesProblem reports.
std::vector<PriceRule> withPriceRuleRemoved(std::vector<PriceRule> rules, std::size_t index) {
  if (index >= rules.size()) return rules;
  // The range before takes over the removed one's prices; the first one's go to the next.
  if (index > 0)
    rules[index - 1].to = rules[index].to;
  else if (rules.size() > 1)
    rules[1].from = rules[0].from;
  rules.erase(rules.begin() + static_cast<std::ptrdiff_t>(index));
  return rules;
}

// Returns the first problem found, walking the ranges in order. The checks build on each other:
// once a range without upper bound is refused anywhere but last, before.to below is known to hold
// a number.
std::string priceRulesProblem(const std::vector<PriceRule>& rules) {
  if (rules.empty()) return "没有价格规则";
  if (leadingDecimal(rules.front().from) != 0) return "价格区间应从 0 开始, 0 到 " + rules.front().from + " 之间没有规则";
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const PriceRule& rule = rules[i];
    const bool last = i + 1 == rules.size();
    if (rule.to.empty() && !last) return "只有最后一个价格区间可以没有上限: " + rangeText(rule);
    if (!rule.to.empty() && last) return "最后一个价格区间应没有上限 (如 " + rule.from + "-): " + rangeText(rule);
    if (!rule.to.empty() && leadingDecimal(rule.to) <= leadingDecimal(rule.from)) return "价格区间 " + rangeText(rule) + " 是空的";
    if (i == 0) continue;
    const PriceRule& before = rules[i - 1];
    // Neighbours must meet exactly, compared by value and not as text. After 0-50, a start of 40
    // is an overlap and a start of 60 is a gap.
    const ScaledDecimal end = leadingDecimal(before.to), start = leadingDecimal(rule.from);
    if (start < end) return "价格区间 " + rangeText(before) + " 与 " + rangeText(rule) + " 重叠";
    if (start > end)
      return "价格区间 " + rangeText(before) + " 与 " + rangeText(rule) + " 之间有空缺 (" + before.to + " 到 " + rule.from + ")";
  }
  return {};
}

std::string priceRulesText(const std::vector<PriceRule>& rules) {
  std::string text;
  for (const PriceRule& rule : rules) {
    if (!text.empty()) text += ';';
    // A negative addend brings its own sign, giving "*1.5-2"; others get a "+", the form
    // parseEntry reads back.
    text += rangeText(rule) + ":*" + rule.factor + (rule.addend.starts_with('-') ? "" : "+") + rule.addend;
  }
  return text;
}

// Testing only upper bounds is enough because the ranges are ordered and touch: with 0-50, 50-200,
// a price of 50 fails the first test and takes the second rule. The result refers into `rules`,
// which must not be empty and must outlive it.
const PriceRule& ruleForPrice(const std::vector<PriceRule>& rules, std::string_view price) {
  const ScaledDecimal value = leadingDecimal(price);
  for (const PriceRule& rule : rules)
    if (rule.to.empty() || value < leadingDecimal(rule.to)) return rule;
  return rules.back();
}

}  // namespace qm
