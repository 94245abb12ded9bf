/*
 * Checks how a stored record becomes the exported product: the panel's options rewrite SKUs,
 * prices, stock and sales properties, links are taken out of the description, and the target file
 * gets its name. Small builders set up PanelOptions; prepareProduct runs the steps together, while
 * rewriteStockAndPrices, rewrittenPrice and withoutLinks are also called directly. Prices are
 * reckoned as exact decimals, and one that can't be reckoned stays as it was. Stored SKUs end in
 * ";;", prepared ones in a single ";".
 */
#include "export/record_preparation.h"

#include <gtest/gtest.h>

#include "export/export_run.h"
#include "textutil/encoding.h"
#include "textutil/text_cleanup.h"

namespace qm {
namespace {

// An entry reads price:stock::code, so this is 5 pieces at 10 and 3 pieces at 12.
constexpr const char* kTwoSkus = "10.000000:5::P1;;12.000000:3::P2;;";

PanelOptions stock(const char* number) {
  PanelOptions panel;
  panel.chNumber = true;
  panel.number = number;
  return panel;
}

PanelOptions prices(const char* factor, const char* addend, bool round) {
  PanelOptions panel;
  panel.chPrice = true;
  panel.multiple = factor;
  panel.addPrice = addend;
  panel.round = round;
  return panel;
}

// Price and stock changes are switched on as well, which shows that outPorp wins: the product
// keeps its price of 10.00 and its stock of 4, and no SKU is left.
PanelOptions withoutSalesProperties() {
  PanelOptions panel = prices("1.5", "2", false);
  panel.chNumber = true;
  panel.number = "8";
  panel.outPorp = true;
  return panel;
}

struct PreparationCase {
  const char* name;
  PanelOptions panel;
  const char* skus;
  const char* price;
  // Expected.
  const char* preparedSkus;
  const char* preparedPrice;
  const char* preparedNum;
  // These defaults repeat what the test puts into the record, so a case that leaves them out
  // expects the properties untouched.
  const char* preparedProps = "20000:1;1627207:28320;";
  const char* preparedAlias = "1627207:28320:红";
};

class Preparation : public ::testing::TestWithParam<PreparationCase> {};

TEST_P(Preparation, RewritesSkusPriceStockAndProperties) {
  const PreparationCase& c = GetParam();
  ProductRecord record;
  record[Slot::skus] = c.skus;
  record[Slot::price] = c.price;
  record[Slot::num] = "4";
  record[Slot::props] = "20000:1;1627207:28320;";
  record[Slot::property_alias] = "1627207:28320:红";
  const AssistantProduct product = prepareProduct(record, {c.panel, true, PatternEngine::Helper}, Quoting{});
  EXPECT_EQ(product.record[Slot::skus], c.preparedSkus);
  EXPECT_EQ(product.record[Slot::price], c.preparedPrice);
  EXPECT_EQ(product.record[Slot::num], c.preparedNum);
  EXPECT_EQ(product.record[Slot::props], c.preparedProps);
  EXPECT_EQ(product.record[Slot::property_alias], c.preparedAlias);
}

// Stock 8 on two SKUs gives the item 2 x 8 = 16. " 3件" goes into the SKU as typed but counts as 3
// for the item, and 0 or nothing leaves the stock alone. Price 10.30 becomes 10.30 x 1.5 + 2 =
// 17.45, or 17 with rounding; an empty factor leaves prices alone even with an addend. The case
// names become test names, which GoogleTest wants unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, Preparation,
    ::testing::Values(
        PreparationCase{"NoOption", {}, kTwoSkus, "10.00", "10.000000:5::P1;12.000000:3::P2;", "10.00", "4"},
        PreparationCase{"StockOnEverySku", stock("8"), kTwoSkus, "10.00", "10.000000:8::P1;12.000000:8::P2;", "10.00", "16"},
        PreparationCase{"StockWithoutSkus", stock("8"), "", "10.00", "", "10.00", "8"},
        PreparationCase{"StockAsTyped", stock(" 3件"), "1.000000:5::P;;", "1", "1.000000: 3件::P;", "1", "3"},
        PreparationCase{"StockZero", stock("0"), kTwoSkus, "10.00", "10.000000:5::P1;12.000000:3::P2;", "10.00", "4"},
        PreparationCase{"StockEmpty", stock(""), kTwoSkus, "10.00", "10.000000:5::P1;12.000000:3::P2;", "10.00", "4"},
        PreparationCase{"Price", prices("1.5", "2", false), "10.000000:5::P;;", "10.00", "17.000000:5::P;", "17.00", "4"},
        PreparationCase{"PriceRounded", prices("1.5", "2", true), "10.000000:5::P;;", "10.00", "17.000000:5::P;", "17", "4"},
        PreparationCase{"PriceWithCents", prices("1.5", "2", false), "10.300000:5::P;;", "10.30", "17.450000:5::P;", "17.45", "4"},
        PreparationCase{"PriceWithCentsRounded", prices("1.5", "2", true), "10.300000:5::P;;", "10.30", "17.000000:5::P;", "17", "4"},
        PreparationCase{"PriceWithoutFactor", prices("", "2", false), "10.000000:5::P;;", "10.00", "10.000000:5::P;", "10.00", "4"},
        PreparationCase{"SalesPropertiesLeftOut", withoutSalesProperties(), "10.000000:5::1627207:28320;;", "10.00", "",
                        "10.00", "4", "20000:1;", ""}),
    [](const ::testing::TestParamInfo<PreparationCase>& param) { return std::string(param.param.name); });

TEST(NewPrice, RoundsHalfAwayFromZeroOnExactDecimals) {
  // Rounding comes once, after factor and addend: 100000 x 0.33333333 is 33333.333 and ends as
  // 33333.33. Text that is no number counts as 0 on either side, so 12元 with factor x leaves just
  // the addend of 0.5.
  const struct {
    const char* value;
    const char* factor;
    const char* addend;
    bool whole;
    const char* expected;
  } cases[] = {
      {"1.005", "1", "0", false, "1.01"},   // 1.005 has no exact binary form
      {"-1.005", "1", "0", false, "-1.01"},
      {"2.5", "1", "0", true, "3"},
      {"-2.5", "1", "0", true, "-3"},
      {"0.001", "1", "0", false, "0.00"},
      {"abc", "2", "1", false, "1.00"},     // not a number counts as 0
      {"12元", "x", "0.5", false, "0.50"},
      {"1234567.891", "1", "0", false, "1234567.89"},
      {"10.000000", "1.1", "0", false, "11.00"},
      {"100000", "0.33333333", "0", false, "33333.33"},           // eight decimals count
      {"1,234.50", "2", "0", false, "2469.00"},                   // as the export may find it stored
      {"999999999999999999", "1", "0.99", false, "999999999999999999.99"},
      {"5.", "1.000000000000", "0", false, "5.00"},               // zeros past the eighth decimal change nothing
  };
  for (const auto& c : cases)
    EXPECT_EQ(rewrittenPrice(c.value, c.factor, c.addend, c.whole), c.expected) << c.value << " x " << c.factor;
  // Past 18 whole digits or 8 decimals nothing is cut: the price is refused.
  for (const auto& [value, factor] : {std::pair{"1000000000000000000", "1"}, std::pair{"5", "1.000000001"},
                                      std::pair{"999999999999999999", "10"}})
    EXPECT_EQ(rewrittenPrice(value, factor, "0", false), std::nullopt) << value << " x " << factor;
}

TEST(NewPrice, APriceThatCannotBeReckonedStaysAndIsNamed) {
  PanelOptions panel;
  panel.chPrice = true;
  panel.multiple = "2";
  ProductRecord record;
  // Twenty digits are more than can be reckoned. The SKU price is handled on its own, so it still
  // doubles from 10 to 20, and the returned text names the value that stayed.
  record[Slot::price] = "10000000000000000000";
  record[Slot::skus] = "10.000000:5::P;;";
  const std::string problem = rewriteStockAndPrices(record, panel);
  EXPECT_EQ(record[Slot::price], "10000000000000000000");
  EXPECT_EQ(record[Slot::skus], "20.000000:5::P;");
  EXPECT_NE(problem.find("10000000000000000000"), std::string::npos) << problem;
}

// Each price by its own range: the product's and every SKU's, the bounds in the range they open.
// The ranges apply on their own, with or without 选择框4.
TEST(PriceRules, EachPriceIsRewrittenByItsOwnRange) {
  for (const bool chPrice : {true, false}) {
  PanelOptions panel;
  panel.chPrice = chPrice;
  panel.multiple = "9";  // not used while the rules are on
  panel.priceRulesOn = true;
  panel.priceRules = "0-50:*1.5+2;50-200:*1.3+0;200-:*1.2+0";
  // A lower bound belongs to its range and an upper one does not: 50 gives 50 x 1.3 = 65, where
  // the first range would give 77, and 200 gives 240, not 260. 0.01 x 1.5 + 2 = 2.015 goes up to
  // 2.02.
  const struct {
    const char* price;
    bool round;
    const char* rewritten;
  } cases[] = {
      {"49.99", false, "76.99"},  // 49.99 x 1.5 + 2 = 76.985, half away from zero
      {"50", false, "65.00"},     {"50.00", false, "65.00"}, {"199.99", false, "259.99"},
      {"200", false, "240.00"},   {"0.01", false, "2.02"},   {"49.99", true, "77"},
  };
  for (const auto& c : cases) {
    panel.round = c.round;
    ProductRecord record;
    record[Slot::price] = c.price;
    rewriteStockAndPrices(record, panel);
    EXPECT_EQ(record[Slot::price], c.rewritten) << c.price;
  }

  // The last case above leaves rounding on, which would turn 17.00 into 17.
  panel.round = false;
  ProductRecord record;
  record[Slot::price] = "10";
  // One SKU for each range: 10 x 1.5 + 2 = 17, 50 x 1.3 = 65 and 300 x 1.2 = 360.
  record[Slot::skus] = "10.000000:5::P1;;50.000000:3::P2;;300.000000:1::P3;;";
  rewriteStockAndPrices(record, panel);
  EXPECT_EQ(record[Slot::price], "17.00");
  EXPECT_EQ(record[Slot::skus], "17.000000:5::P1;65.000000:3::P2;360.000000:1::P3;");
  ProductRecord prepared;
  prepared[Slot::price] = "10";
  EXPECT_EQ(prepareProduct(prepared, {panel, false, PatternEngine{}}, Quoting{}).record[Slot::price], "17.00") << chPrice;
  }
}

TEST(PriceRules, RulesWithAGapAreRefusedAndRewriteNothing) {
  // chPrice is on with factor 2, so falling back to the plain factor would show as 20.00; refused
  // rules must leave the 10 alone.
  PanelOptions panel = prices("2", "0", false);
  panel.priceRulesOn = true;
  panel.priceRules = "0-50:*1.5+2;60-:*1.2+0";
  EXPECT_EQ(priceRulesRefusal(panel), "价格区间 0-50 与 60- 之间有空缺 (50 到 60)");
  ProductRecord record;
  record[Slot::price] = "10";
  rewriteStockAndPrices(record, panel);
  EXPECT_EQ(record[Slot::price], "10");
  // The rule text is judged only while the rules are on, so the same gap is no refusal here.
  panel.priceRulesOn = false;
  EXPECT_EQ(priceRulesRefusal(panel), "");
}

TEST(LinkRemoval, FollowsDelLinkTheEngineAndTheGbkLengthOfTheDescription) {
  const std::string link = "<a href=\"x\"><img src=\"y\"></a>";
  // Gives the description as prepared for the file: wrapped in quotes, with each quote inside
  // doubled.
  const auto quotedDescription = [](const std::string& desc, bool delLink, PatternEngine engine) {
    ProductRecord record;
    record[Slot::desc] = desc;
    return prepareProduct(record, {{}, delLink, engine}, Quoting{}).quotedDescription;
  };
  EXPECT_EQ(quotedDescription(link, true, PatternEngine::Helper), "\"<a><img src=\"\"y\"\"></a>\"");
  EXPECT_EQ(quotedDescription(link, false, PatternEngine::Helper), "\"<a href=\"\"x\"\"><img src=\"\"y\"\"></a>\"");
  // The engines differ on case: Helper matches the upper-case tag, BuiltIn lets it pass.
  EXPECT_EQ(quotedDescription("<A HREF=\"x\">", true, PatternEngine::Helper), "\"<a>\"");
  EXPECT_EQ(quotedDescription("<A HREF=\"x\">", true, PatternEngine::BuiltIn), "\"<A HREF=\"\"x\"\">\"");

  // Chinese text takes 3 bytes in UTF-8 and 2 in GBK: the limit counts GBK bytes.
  const auto padded = [&](std::size_t gbkBytes) {
    std::string desc = link;
    // link takes 29 bytes, so gbkBytes must be at least that or the unsigned difference wraps
    // round. The rest is filled with 2-byte characters and, if odd, one x: 7 bytes make 3
    // characters and an x.
    const std::size_t chinese = (gbkBytes - link.size()) / 2;
    for (std::size_t i = 0; i < chinese; ++i) desc += "中";
    desc.append(gbkBytes - link.size() - 2 * chinese, 'x');
    return desc;
  };
  const std::string below = padded(kLinkRemovalLimitBytes - 1);
  const std::string at = padded(kLinkRemovalLimitBytes);
  ASSERT_EQ(gbkLength(below), kLinkRemovalLimitBytes - 1);
  // In UTF-8 this text is already past the limit, so going by size() would leave its link in. The
  // text exactly at the limit keeps its link, since removal needs a GBK length below it.
  ASSERT_GT(below.size(), kLinkRemovalLimitBytes);
  ASSERT_EQ(gbkLength(at), kLinkRemovalLimitBytes);
  EXPECT_TRUE(quotedDescription(below, true, PatternEngine::Helper).starts_with("\"<a><img"));
  EXPECT_TRUE(quotedDescription(at, true, PatternEngine::Helper).starts_with("\"<a href="));
}

// Links removed from a search of the whole text, to hold the narrowed search against.
std::string linksRemovedFromWholeText(std::string_view text, PatternEngine engine) {
  std::string out(text);
  // Matches come from the untouched text, and each is replaced wherever it occurs in out, so a
  // link found twice is finished the first time and its second turn changes nothing.
  for (const std::string& link : findAllMatches(engine, "<a(.*?)>", text)) out = replaceAll(out, link, "<a>");
  return out;
}

TEST(LinkRemoval, FindsWhatASearchOfTheWholeTextFinds) {
  const std::string longText(3000, 'x');
  // These are places where a narrowed search could go astray: a link far into long text, upper and
  // lower case mixed, a line break inside a tag, a beginning without its end, and bytes that are
  // not UTF-8. In the nested case the match runs from the first beginning to the first closing
  // bracket and swallows the inner tag.
  const std::vector<std::string> descriptions = {
      "<p>no link here</p>" + longText,
      longText + "<p><a href=\"x\">shop</a></p>" + longText,
      "<A HREF=\"x\">1</A> <a href=\"y\">2</a> <A HREF=\"x\">3</A>" + longText,
      "<a href=\"x\"\n>broken by a line break <a href=\"y\">whole</a>",
      "<a href=\"x\"> and a last beginning without its end <a",
      "<abbr title=\"t\">matches too</abbr>",
      "<a \xff\xfe>not UTF-8 inside <a ok>",
      "<a outer <a inner> <",
      "中文<a href=\"中\">链接</a>中文<",
  };
  for (const std::string& description : descriptions)
    for (PatternEngine engine : {PatternEngine::Helper, PatternEngine::BuiltIn})
      EXPECT_EQ(withoutLinks(description, engine), linksRemovedFromWholeText(description, engine))
          << description.substr(0, 60) << " engine " << static_cast<int>(engine);
}

TEST(TargetPath, LowerCasesTheFileNameOnlyAndEndsInCsv) {
  const struct {
    const char* chosen;
    const char* target;
  } cases[] = {
      {"/data/Goods.CSV", "/data/goods.csv"},
      {"/data/a.csv.txt", "/data/a.txt.csv"},
      {"/Data/MixedCase/Goods.Csv", "/Data/MixedCase/goods.csv"},
      {"/x/Folder.CSV/Name", "/x/Folder.CSV/name.csv"},
      {"Goods.CSV", "goods.csv"},
      {"/x/货品.csv", "/x/货品.csv"},
  };
  // A .csv inside the file name is dropped before one is put at the end, so a.csv.txt becomes
  // a.txt.csv. The folder part keeps its case and its own .CSV, as changing it could lead to
  // another path.
  for (const auto& c : cases) EXPECT_EQ(exportTargetPath(c.chosen), c.target) << c.chosen;
  // Characters that Windows forbids in file names are dropped, not replaced, and the extension is
  // added.
  EXPECT_EQ(proposedExportFileName("默认分组-a\\b/c:d*e?f\"g<h>i|j"), "默认分组-abcdefghij.csv");
}

}  // namespace
}  // namespace qm
