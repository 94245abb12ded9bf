/*
 * Pins down how listing options become rules and how those rules rewrite a product's texts, stock,
 * price and shop values. Option strings go through parseListingRules, which reports a problem text
 * for a malformed one; the rules then act on a title or a whole record, and prepareProduct and
 * assistantLine carry the result into the output columns. The text helpers for banned words,
 * contacts and image maps are also tried on their own, mostly as tables of input and expected
 * output. Title lengths count GBK bytes.
 */
#include "export/listing_rules.h"

#include <gtest/gtest.h>

#include "export/contact_text.h"
#include "export/image_maps.h"
#include "export/record_preparation.h"
#include "export/sku_totals.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

TEST(TitleRules, ReplacePrefixSuffixAndLimit) {
  // Replacements run first, then prefix and suffix, then the limit. With a limit of 7, T恤 女装 fits
  // up to 女 (1 + 2 + 1 + 2 = 6 bytes), as 装 would make 8; the cut then falls back to the blank and
  // leaves T恤. In "a cdefghijklmnopq" 11 letters lie between the blank and the cut at 13, which is
  // too far back, so the hard cut stands.
  const struct {
    const char* name;
    const char* replace;
    const char* prefix;
    const char* suffix;
    const char* limit;
    const char* title;
    const char* expected;
  } cases[] = {
      {"replacements in order, each seeing the last", "A=>B|B=>C", "", "", "", "AB", "CC"},
      {"replacement to nothing", "包邮=>", "", "", "", "包邮连衣裙包邮", "连衣裙"},
      {"prefix and suffix", "", "[店]", "(新)", "", "裙", "[店]裙(新)"},
      {"title within the limit stays", "", "", "", "60", "短标题", "短标题"},
      {"Chinese cut at a character", "", "", "", "5", "一二三四", "一二"},
      {"cut back to a blank within 10 bytes", "", "", "", "12", "abcdef ghijklmnop", "abcdef"},
      {"a blank further back is not used", "", "", "", "13", "a cdefghijklmnopq", "a cdefghijklm"},
      {"an emoji takes 4 bytes and is never split", "", "", "", "6", "裙\U0001F600子", "裙\U0001F600"},
      {"an emoji past the limit goes whole", "", "", "", "5", "裙子\U0001F600", "裙子"},
      {"mixed text", "", "", "", "7", "T恤 女装", "T恤"},
      {"the limit applies after prefix and suffix", "", "新款", "", "6", "连衣裙", "新款连"},
  };
  for (const auto& c : cases) {
    ListingOptions options;
    options.titleReplace = c.replace;
    options.titlePrefix = c.prefix;
    options.titleSuffix = c.suffix;
    options.titleLimit = c.limit;
    const ParsedListingRules parsed = parseListingRules(options);
    ASSERT_EQ(parsed.problem, "") << c.name;
    const std::string title = listedTitle(c.title, parsed.rules, nullptr);
    EXPECT_EQ(title, c.expected) << c.name;
    // An empty limit means none, and std::stoul would throw on it.
    if (*c.limit) { EXPECT_LE(gbkLength(title), std::stoul(c.limit)) << c.name; }
  }
}

// A refusal has to name the option at fault, and the rules returned beside it must change nothing,
// so a half-parsed option can't reach a listing.
TEST(ListingRules, MalformedOptionsAreRefusedByName) {
  const struct {
    ListingOptions options;
    const char* named;
  } cases[] = {
      {{.shipFrom = "浙江杭州"}, "发货地"},
      {{.shipFrom = "浙江/"}, "发货地"},
      {{.postageId = "12a"}, "邮费模版ID"},
      {{.shopCategory = "11,22"}, "店铺类目"},
      {{.shopCategory = ",11,x,"}, "店铺类目"},
      {{.titleReplace = "没有箭头"}, "标题替换"},
      {{.titleReplace = "=>新"}, "标题替换"},
      {{.titleLimit = "六十"}, "标题限长"},
      {{.bannedWords = "remove"}, "违禁词"},
  };
  for (const auto& c : cases) {
    const ParsedListingRules parsed = parseListingRules(c.options);
    EXPECT_NE(parsed.problem.find(c.named), std::string::npos) << parsed.problem;
    EXPECT_FALSE(parsed.rules.changeLines());
  }
  // The accepted forms: province and city joined by a slash, digits alone, and category IDs with a
  // comma before, between and after them.
  EXPECT_EQ(parseListingRules({.shipFrom = "浙江/杭州", .postageId = "123", .shopCategory = ",11,22,"}).problem, "");
  EXPECT_FALSE(parseListingRules(ListingOptions{}).rules.changeLines());
}

TEST(BannedWords, ListFileEntriesLongestFirst) {
  // The byte order mark, comment, blank line and outer blanks fall away, as do the entry with no
  // word before its "=" and the repeated 第一. Entries of equal length keep their order in the file,
  // so 第一 stays ahead of 最佳.
  const BannedWordList list = parseBannedWords("\xEF\xBB\xBF# 注释\n第一\r\n\n 全网销量第一 \n最佳=优选\n=空\n第一\n");
  ASSERT_EQ(list.words.size(), 3u);
  EXPECT_EQ(list.words[0], (BannedWord{"全网销量第一", ""}));
  EXPECT_EQ(list.words[1], (BannedWord{"第一", ""}));
  EXPECT_EQ(list.words[2], (BannedWord{"最佳", "优选"}));
  EXPECT_FALSE(parseBannedWords(defaultBannedWordsText()).words.empty());
}

TEST(BannedWords, ReplacedInTitleSellPointAndDescriptionButNotInsideTags) {
  // 全网销量第一 has to be tried before 第一, which it contains; the other way round, 全网销量 would be left
  // in the title. A word without a substitute is cut out, and the blank before it stays.
  const BannedWordList list = parseBannedWords("最佳=优选\n第一\n全网销量第一\n");
  ProductRecord record;
  record[Slot::title] = "最佳连衣裙 全网销量第一";
  record[Slot::sell_point] = "第一品质";
  // The words inside the tag must survive, or src would point at another picture.
  record[Slot::desc] = "<img alt=\"最佳\" src=\"第一.jpg\">最佳<b>第一</b>";
  record[Slot::wireless_desc] = "<txt>第一</txt>";
  ListingRules rules;
  rules.bannedWords = BannedWordMode::Replace;
  applyListingRules(record, rules, &list);
  EXPECT_EQ(record[Slot::title], "优选连衣裙 ");
  EXPECT_EQ(record[Slot::sell_point], "品质");
  EXPECT_EQ(record[Slot::desc], "<img alt=\"最佳\" src=\"第一.jpg\">优选<b></b>");
  EXPECT_EQ(record[Slot::wireless_desc], "<txt></txt>");
}

// The contact patterns, and the texts decided not to be contacts.
TEST(ContactText, FindsContactsAndLeavesLookAlikes) {
  const struct {
    const char* text;
    const char* found;  // the first contact found; empty for none
  } cases[] = {
      {"电话13800138000咨询", "13800138000"},
      {"电话 138-0013-8000", "138-0013-8000"},
      {"手机 138 0013 8000!", "138 0013 8000"},
      {"QQ:12345678 在线", "QQ:12345678"},
      {"qq号码：123456", "qq号码：123456"},
      {"QQ群 1234567", "QQ群 1234567"},
      {"加微信 shop_abc1", "微信 shop_abc1"},
      {"VX: abc_123", "VX: abc_123"},
      {"wx13800138000", "wx13800138000"},
      {"V信 hello99", "V信 hello99"},
      // False positives decided against:
      {"售价13800138000元", ""},                   // an amount of yuan
      {"¥13800138000", ""},                        // a price
      {"快递单号 773012345678901", ""},             // a tracking number: too long
      {"单号SF13800138000", ""},                   // a tracking number: letters before
      {"编号12800138000", ""},                     // 12 is no mobile prefix
      {"1380013800", ""},                          // 10 digits
      {"13800138000.5", ""},                       // a decimal
      {"138-00138000", ""},                        // one separator only
      {"QQ空间 分享", ""},                          // a keyword alone
      {"微信支付", ""},
      {"VX-1000 型号", ""},                         // a model number
      {"QQ 1234", ""},                             // too short for an id
      {"<img src=\"http://x/13800138000.jpg\">", ""},  // inside a tag
      {"snowx12345", ""},                          // "wx" inside a word
  };
  for (const auto& c : cases) {
    const std::vector<TextRun> found = contactsIn(c.text);
    // Offset and length count bytes of the searched text, so the run can be cut straight out of
    // it; a text without contacts is compared as an empty string.
    const std::string first = found.empty() ? "" : std::string(c.text).substr(found[0].offset, found[0].length);
    EXPECT_EQ(first, c.found) << c.text;
  }
  // The label 电话 and the blank before it stay because the match there is the number alone, whereas
  // "QQ:" belongs to its match.
  EXPECT_EQ(withoutContacts("<p>QQ:12345678 电话13800138000</p>"), "<p> 电话</p>");
}

TEST(ImageMaps, RemovesMapsAreasAndUsemapOnly) {
  // An attribute goes together with one blank beside it, whatever its quotes or case. Names must
  // match whole, so the mapping tag and data-usemap stay. A closed map takes its content along; an
  // unclosed one loses its tag and areas, but the text after them is kept.
  const struct {
    const char* html;
    const char* expected;
  } cases[] = {
      {"<img usemap=\"#m\" src=\"a.jpg\"><MAP name=\"m\"><area href=\"http://x/\"></map>后",
       "<img src=\"a.jpg\">后"},
      {"<img src='b.jpg' USEMAP='#n'>", "<img src='b.jpg'>"},
      {"<img usemap=#n src=c.jpg>", "<img src=c.jpg>"},
      {"<area shape=\"rect\" href=\"http://x/\">文字", "文字"},
      {"<map name=\"m\"><area href=\"x\">没有结束", "没有结束"},  // an unclosed map loses its tag
      {"<mapping>不是</mapping><p data-usemap=\"x\">", "<mapping>不是</mapping><p data-usemap=\"x\">"},
  };
  for (const auto& c : cases) EXPECT_EQ(withoutImageMaps(c.html), c.expected) << c.html;
}

TEST(SkuTotals, StockSumAndPriceRangeWithPriceRules) {
  ProductRecord stored;
  // The rules give 10 x 2 + 1 = 21 and 12 x 2 + 1 = 25 for the SKUs, and 50 x 2 + 1 = 101 for the
  // item. The stock adds up to 3 + 4 = 7.
  stored[Slot::skus] = "10.000000:3::1627207:28320;;12.000000:4::1627207:3232483;;";
  stored[Slot::price] = "50.00";
  stored[Slot::num] = "99";
  PreparationOptions options;
  options.panel.chPrice = true;
  options.panel.multiple = "2";
  options.panel.addPrice = "1";
  options.panel.skuConsistent = true;

  ProductRecord listed = listedRecord(stored, options);
  EXPECT_EQ(listed[Slot::num], "7");
  EXPECT_EQ(listed[Slot::price], "21.00");  // the lowest SKU price after the rules; 101.00 lay outside 21-25
  EXPECT_EQ(skuContradiction(listed).stock, "");
  EXPECT_EQ(skuContradiction(listed).price, "");

  stored[Slot::price] = "11.00";  // 23.00 after the rules: inside the range, kept
  EXPECT_EQ(listedRecord(stored, options)[Slot::price], "23.00");

  // With the option off the contradictions stay and can be reported: 99 against 7, and further
  // down 5 x 2 + 1 = 11, below the lowest SKU price of 21.
  options.panel.skuConsistent = false;
  listed = listedRecord(stored, options);
  EXPECT_EQ(listed[Slot::num], "99");
  EXPECT_EQ(skuContradiction(listed).stock, "宝贝数量 99 与 SKU 库存合计 7 不符");
  stored[Slot::price] = "5";
  EXPECT_EQ(skuContradiction(listedRecord(stored, options)).price, "宝贝价格 11.00 不在 SKU 价格 21.00-25.00 之内");

  // Without SKUs there is no sum to take over, and the item's stock must not drop to 0.
  ProductRecord noSkus;
  noSkus[Slot::num] = "5";
  options.panel.skuConsistent = true;
  EXPECT_EQ(listedRecord(noSkus, options)[Slot::num], "5");

  // SKUs of two sales properties each, as copied items mostly have: "pid:vid;pid:vid" is one SKU's
  // properties, not two SKUs; the line still carries ";" between SKUs.
  ProductRecord twoProperties;
  // Cutting at every ";" would take 20509:28317 for a SKU with that price and stock. Read
  // properly, the stock is 40 + 30 = 70 and the prices run from 59 to 61, which agrees with the
  // item.
  twoProperties[Slot::skus] = "59.000000:40::1627207:28341;20509:28317;;61.000000:30::1627207:28332;20509:28316;;";
  twoProperties[Slot::price] = "59.00";
  twoProperties[Slot::num] = "70";
  const SkuContradiction none = skuContradiction(listedRecord(twoProperties, PreparationOptions{}));
  EXPECT_EQ(none.stock, "");
  EXPECT_EQ(none.price, "");
  twoProperties[Slot::num] = "9";
  // options still has skuConsistent on from above, so the 9 gives way to the sum.
  const ProductRecord mended = listedRecord(twoProperties, options);
  EXPECT_EQ(mended[Slot::num], "70");
  EXPECT_EQ(prepareProduct(twoProperties, PreparationOptions{}, Quoting{}).record[Slot::skus],
            "59.000000:40::1627207:28341;20509:28317;61.000000:30::1627207:28332;20509:28316;");
}

// Shop values reach both layouts' columns; the stored record is what prepareProduct was given.
TEST(ShopValues, FillEveryLineInBothLayouts) {
  ProductRecord stored;
  stored[Slot::title] = "裙";
  stored[Slot::location_state] = "广东";
  stored[Slot::location_city] = "广州";
  stored.fillDefaults();
  PreparationOptions options;
  options.panel.shipFrom = "浙江/杭州";
  options.panel.postageId = "778899";
  options.panel.shopCategory = ",11,22,";
  const AssistantProduct product = prepareProduct(stored, options, Quoting{});
  for (AssistantLayout layout : {AssistantLayout::Layout5, AssistantLayout::Older}) {
    const std::string line = assistantLine(product, layout, Quoting{});
    const std::span<const AssistantColumn> columns = assistantColumns(layout);
    std::vector<std::string> fields;
    std::size_t from = 0;
    // The loop has no condition because the text after the last tab is a field too: it is pushed
    // first, and only then does the missing tab end the loop.
    for (std::size_t tab = line.find('\t'); ; tab = line.find('\t', from)) {
      fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    // Fields and columns are paired by index below, so a count that differs has to end the test
    // here.
    ASSERT_EQ(fields.size(), columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const std::string title = columns[i].title;
      if (title == "省") { EXPECT_EQ(fields[i], "浙江"); }
      if (title == "城市") { EXPECT_EQ(fields[i], "杭州"); }
      if (title == "邮费模版ID") { EXPECT_EQ(fields[i], "778899"); }
      if (title == "店铺类目") { EXPECT_EQ(fields[i], ",11,22,"); }
    }
  }
  EXPECT_EQ(stored[Slot::location_state], "广东");
}

}  // namespace
}  // namespace qm
