/*
 * Checks price rules, which map ranges of prices to a multiplier and an addend, in their text form
 * and as a list of rules. parsePriceRules accepts only a sound whole, running from 0 without gap
 * or overlap to an open last range, and gives either the rules or a problem. priceRuleEntries asks
 * only that each entry be well formed, so ranges that do not fit together can still be shown and
 * edited. The adding and removing functions return a new list, which must pass the same soundness
 * check.
 */
#include "settings/price_rules.h"

#include <gtest/gtest.h>

#include "settings/settings_commands.h"

namespace qm {
namespace {

TEST(PriceRules, ParsedAndWrittenBack) {
  // The input mixes blanks, an x for the multiplication sign, a negative addend, a missing one and
  // a closing semicolon. Bounds and factors stay text, an empty upper bound means no limit, and a
  // missing addend becomes 0.
  const PriceRules parsed = parsePriceRules(" 0-50:*1.5+2 ; 50-200:x1.3-0.5;200-:*1.2;");
  ASSERT_EQ(parsed.problem, "");
  ASSERT_EQ(parsed.rules.size(), 3u);
  EXPECT_EQ(parsed.rules[0], (PriceRule{"0", "50", "1.5", "2"}));
  EXPECT_EQ(parsed.rules[1], (PriceRule{"50", "200", "1.3", "-0.5"}));
  EXPECT_EQ(parsed.rules[2], (PriceRule{"200", "", "1.2", "0"}));
  EXPECT_EQ(priceRulesText(parsed.rules), "0-50:*1.5+2;50-200:*1.3-0.5;200-:*1.2+0");
  EXPECT_EQ(parsePriceRules(priceRulesText(parsed.rules)).rules, parsed.rules);
}

TEST(PriceRules, ABoundBelongsToTheRangeItOpens) {
  const std::vector<PriceRule> rules = parsePriceRules("0-50:*1.5+2;50-200:*1.3+0;200-:*1.2+0").rules;
  // A range includes its lower bound and excludes its upper one: 49.999999 falls in 0-50 and 50 in
  // 50-200. Prices compare by value, so 50.00 acts as 50. A negative, empty or non-numeric price
  // takes the first range.
  const struct {
    const char* price;
    const char* from;
  } cases[] = {{"0", "0"},       {"49.999999", "0"}, {"50", "50"},   {"50.00", "50"}, {"199.99", "50"},
               {"200", "200"},   {"99999999", "200"}, {"-3", "0"},   {"", "0"},       {"abc", "0"}};
  for (const auto& c : cases) EXPECT_EQ(ruleForPrice(rules, c.price).from, c.from) << c.price;
}

TEST(PriceRules, OverlapsGapsAndMalformedEntriesAreRefusedByName) {
  // A range must start exactly where the one before it ends: after 50, a start of 40 overlaps and
  // a start of 60 leaves 50 to 60 uncovered. The range 50-50 meets both neighbours and is refused
  // because it holds no price.
  const struct {
    const char* text;
    const char* problem;
  } cases[] = {
      {"0-50:*1.5+2;40-200:*1.3+0;200-:*1.2+0", "价格区间 0-50 与 40-200 重叠"},
      {"0-50:*1.5+2;60-200:*1.3+0;200-:*1.2+0", "价格区间 0-50 与 60-200 之间有空缺 (50 到 60)"},
      {"10-50:*1.5+2;50-:*1.2+0", "价格区间应从 0 开始, 0 到 10 之间没有规则"},
      {"0-50:*1.5+2;50-200:*1.3+0", "最后一个价格区间应没有上限 (如 50-): 50-200"},
      {"0-:*1.5+2;50-:*1.2+0", "只有最后一个价格区间可以没有上限: 0-"},
      {"0-50:*1.5+2;50-50:*1+0;50-:*1+0", "价格区间 50-50 是空的"},
      {"0-50:1.5+2;50-:*1.2", "价格规则 \"0-50:1.5+2\" 格式不对, 应为 起价-止价:*倍数+加数, 如 0-50:*1.5+2"},
      {"0-abc:*1.5;abc-:*1", "价格规则 \"0-abc:*1.5\" 格式不对, 应为 起价-止价:*倍数+加数, 如 0-50:*1.5+2"},
      {"", "没有价格规则"},
  };
  for (const auto& c : cases) {
    const PriceRules parsed = parsePriceRules(c.text);
    EXPECT_EQ(parsed.problem, c.problem) << c.text;
    // A problem comes with no rules at all, not with those that parsed before it.
    EXPECT_TRUE(parsed.rules.empty()) << c.text;
  }
}

// The panel shows ranges as written, sound or not, so that the seller can mend them.
TEST(PriceRules, EntriesAreReadAsWrittenUnlessMalformed) {
  const std::optional<std::vector<PriceRule>> overlapping = priceRuleEntries("0-50:*1.5+2;40-:*1.2");
  ASSERT_TRUE(overlapping.has_value());
  EXPECT_EQ(*overlapping, (std::vector<PriceRule>{{"0", "50", "1.5", "2"}, {"40", "", "1.2", "0"}}));
  // One malformed entry voids the whole text, though 0-50 alone would be readable.
  EXPECT_FALSE(priceRuleEntries("0-50:*1.5+2;50-:1.2").has_value());
  // The new range starts where the last one ends, here at 50 for 0-50. An open last range has no
  // end, so its start, 40, is used; with no ranges the start is 0.
  EXPECT_EQ(nextPriceRule(*overlapping), (PriceRule{"40", "", "1", "0"}));
  EXPECT_EQ(nextPriceRule({{"0", "50", "1.5", "2"}}), (PriceRule{"50", "", "1", "0"}));
  EXPECT_EQ(nextPriceRule({}), (PriceRule{"0", "", "1", "0"}));
}

// Adding and removing ranges keeps them sound: an open last range is closed before one is added,
// and a removed range's prices go to its neighbour.
TEST(PriceRules, AddingAndRemovingKeepsTheRangesSound) {
  const std::vector<PriceRule> three = *priceRuleEntries("0-50:*1.5+2;50-200:*1.3+0;200-:*1.2+0");
  // Adding closes 200- at 400, twice its start; for 0-, where doubling would give an empty range,
  // the bound is 100. Removing the middle or last range stretches the one before it, and removing
  // the first moves the next one's start to 0. Index 3 names no range and changes nothing.
  const struct {
    std::vector<PriceRule> after;
    const char* text;
  } cases[] = {
      {withPriceRuleAdded(three), "0-50:*1.5+2;50-200:*1.3+0;200-400:*1.2+0;400-:*1+0"},
      {withPriceRuleAdded(*priceRuleEntries("0-:*2+0")), "0-100:*2+0;100-:*1+0"},
      {withPriceRuleAdded({}), "0-:*1+0"},
      {withPriceRuleRemoved(three, 1), "0-200:*1.5+2;200-:*1.2+0"},
      {withPriceRuleRemoved(three, 0), "0-200:*1.3+0;200-:*1.2+0"},
      {withPriceRuleRemoved(three, 2), "0-50:*1.5+2;50-:*1.3+0"},
      {withPriceRuleRemoved(three, 3), "0-50:*1.5+2;50-200:*1.3+0;200-:*1.2+0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(priceRulesText(c.after), c.text);
    EXPECT_EQ(priceRulesProblem(c.after), "") << c.text;
  }
}

// Saving the panel needs sound ranges while they are in use.
TEST(PriceRules, SavingNeedsSoundRangesWhileTheyAreOn) {
  // The switch decides whether the text is looked at: an empty text passes with it off and is
  // refused with it on. In the last case the multiplier is missing.
  const struct {
    bool on;
    const char* text;
    const char* problem;
  } cases[] = {
      {false, "", ""},
      {true, "", "没有价格规则"},
      {false, "0-50:*1.5+2;40-:*1.2", ""},  // ranges not in use never hold up the other options
      {true, "0-50:*1.5+2;50-:*1.2", ""},
      {true, "0-50:*+2;50-:*1.2", "价格规则 \"0-50:*+2\" 格式不对, 应为 起价-止价:*倍数+加数, 如 0-50:*1.5+2"},
  };
  for (const auto& c : cases) {
    Settings form;
    form.priceRulesOn = c.on;
    form.priceRules = c.text;
    EXPECT_EQ(priceRulesSaveProblem(form), c.problem) << c.on << " " << c.text;
  }
}

}  // namespace
}  // namespace qm
