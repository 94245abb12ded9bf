/*
 * Covers the check that runs over listings, the word file behind it, and the export that refuses a
 * product with a blocked word. The check tests share a fixture: they add products under their
 * numbers, set options on its job and read the findings back as tab-separated lines. A finding
 * either blocks (阻止) or only reminds (提醒). The remaining tests work on real files in a temporary
 * folder and compare what is left on disk.
 */
#include "export/listing_check.h"

#include <gtest/gtest.h>

#include "export/banned_word_file.h"
#include "export/export_run.h"
#include "support/temp_dir.h"
#include "textutil/md5.h"

namespace qm {
namespace {

constexpr const char* kPictureA = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
constexpr const char* kPictureB = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";

// The stock of 5 and price of 10.00 set here are what a test's own SKUs are measured against. An
// empty picture still leaves a lone "|" in its slot.
ProductRecord product(const std::string& itemId, const std::string& title, const std::string& picture) {
  ProductRecord record;
  record[Slot::item_id] = itemId;
  record[Slot::title] = title;
  record[Slot::picture] = picture + "|";
  record[Slot::price] = "10.00";
  record[Slot::num] = "5";
  record.fillDefaults();
  return record;
}

struct CheckFixture {
  test::TempDir dir;
  std::vector<ProductRecord> records;
  std::vector<std::string> numbers;
  ListingCheckJob job;

  CheckFixture() {
    job.pictureFolder = dir.str();
    job.options.bannedWords = std::make_shared<const BannedWordList>(parseBannedWords("最佳\n顶级=优质\n"));
    // Two names over identical content: the duplicate check has to go by the bytes, since the
    // names differ.
    test::writeFile(dir.file(std::string(kPictureA) + ".tbi"), "same bytes");
    test::writeFile(dir.file(std::string(kPictureB) + ".tbi"), "same bytes");
  }
  void add(const std::string& number, ProductRecord record) {
    numbers.push_back(number);
    records.push_back(std::move(record));
  }
  // Runs a fresh check on each call, so option changes made to job since the last one take effect.
  std::vector<std::string> lines() const {
    std::vector<std::string> lines;
    for (const ListingFinding& finding : checkListings(records, numbers, job, {}).findings) lines.push_back(findingLine(finding));
    return lines;
  }
};

TEST(ListingCheck, NamesEachBlockingFindingAndEachPossibleDuplicate) {
  CheckFixture f;
  ProductRecord first = product("1001", "最佳连衣裙", kPictureA);
  first[Slot::desc] = "<p>QQ:12345678</p><img usemap=\"#m\">";
  // Stock adds up to 2 + 2 = 4 against the item's 5, which is a finding; the price of 10.00 lies
  // between 9 and 11, so there is none for price.
  first[Slot::skus] = "9.000000:2::1:1;;11.000000:2::1:2;;";
  // Printed raw, the tab would add a column to the finding's line, so a blank is expected in its
  // place.
  first[Slot::sell_point] = "真\t顶级";
  f.add("7", first);
  // 31 single bytes plus 15 Chinese characters of 2 GBK bytes each make 61, one over the limit.
  // The item ID repeats product 7's, and the picture has the same content under another name.
  f.add("8", product("1001", std::string(31, 'x') + "一二三四五六七八九十一二三四五", kPictureB));
  f.add("9", product("1002", "最佳连衣裙", ""));

  // Blocking findings come first, product by product; the reminders follow, grouped by item ID,
  // title and first picture, and each points back to the earlier product.
  EXPECT_EQ(f.lines(), (std::vector<std::string>{
                           "7\t宝贝名称\t阻止:违禁词「最佳」\t最佳连衣裙",
                           "7\t宝贝卖点\t阻止:违禁词「顶级」\t真 顶级",
                           "7\t宝贝描述\t阻止:联系方式\t<p>QQ:12345678</p><img usemap=\"#m\">",
                           "7\t宝贝描述\t阻止:图片热区链接\t<p>QQ:12345678</p><img usemap=\"#m\">",
                           "7\t宝贝数量\t阻止:宝贝数量 5 与 SKU 库存合计 4 不符\t5",
                           "8\t宝贝名称\t阻止:标题超长: 61 字节, 最多 60\t" + std::string(31, 'x') + "一二三四五六七八九十一二三四五",
                           "9\t宝贝名称\t阻止:违禁词「最佳」\t最佳连衣裙",
                           "8\t宝贝链接\t提醒:可能重复铺货: 与编号 7 宝贝ID相同\t1001",
                           "9\t宝贝名称\t提醒:可能重复铺货: 与编号 7 标题相同\t最佳连衣裙",
                           "8\t宝贝图片\t提醒:可能重复铺货: 与编号 7 第一张主图相同\t" + md5HexOfBytes("same bytes"),
                       }));
  const ListingCheck check = checkListings(f.records, f.numbers, f.job, {});
  EXPECT_EQ(findingCounts(check), "阻止 7, 提醒 3");
}

TEST(ListingCheck, TheRulesClearWhatTheyMend) {
  CheckFixture f;
  // Replacing drops 最佳, which has no substitute in the list, and leaves 6 + 60 = 66 GBK bytes, so
  // the title limit still has to cut.
  ProductRecord record = product("1", "最佳连衣裙" + std::string(60, 'x'), kPictureA);
  record[Slot::desc] = "<p>微信 shop_abc 顶级</p><map name=\"m\"><area href=\"x\"></map>";
  record[Slot::skus] = "9.000000:2::1:1;;11.000000:2::1:2;;";
  f.add("1", record);
  PanelOptions& panel = f.job.options.panel;
  panel.bannedWords = "replace";
  panel.cleanDescription = true;
  panel.skuConsistent = true;
  panel.titleLimit = "60";
  EXPECT_EQ(f.lines(), std::vector<std::string>{});

  // Shop values half set are worth a look, not a block.
  panel.postageId = "5";
  const ListingCheck check = checkListings(f.records, f.numbers, f.job, {});
  EXPECT_EQ(findingCounts(check), "阻止 0, 提醒 1");
  // The finding belongs to no single product, hence the empty number before the first tab.
  EXPECT_EQ(findingLine(check.findings[0]), "\t省\t提醒:发货地未设置, 使用原店铺的发货地\t");
}

// The counts the check's face shows: before each product, then all of them once checked.
TEST(ListingCheck, ReportsTheProductsCheckedSoFar) {
  CheckFixture f;
  f.add("1", product("1", "一", ""));
  f.add("2", product("2", "二", ""));
  std::vector<JobProgress> reported;
  (void)checkListings(f.records, f.numbers, f.job, {}, [&](const JobProgress& progress) { reported.push_back(progress); });
  EXPECT_EQ(reported, (std::vector<JobProgress>{{0, 2, 0}, {1, 2, 0}, {2, 2, 0}}));
}

TEST(ListingCheck, AStopEndsItBetweenProducts) {
  CheckFixture f;
  // The title holds a banned word, so empty findings show that the stop took effect before this
  // product was checked.
  f.add("1", product("1", "最佳", ""));
  const ListingCheck check = checkListings(f.records, f.numbers, f.job, [] { return true; });
  EXPECT_TRUE(check.stopped);
  EXPECT_TRUE(check.findings.empty());
}

TEST(BannedWordFile, WrittenWithTheDefaultsWhenMissingAndReadAsTheSellerLeftIt) {
  test::TempDir dir;
  const BannedWordFile first = readBannedWordFile(dir.str());
  ASSERT_TRUE(first.list) << first.failure;
  EXPECT_EQ(test::readFile(dir.file(kBannedWordFileName)), std::string(defaultBannedWordsText()));
  test::writeFile(dir.file(kBannedWordFileName), "只有这个\n");
  const BannedWordFile edited = readBannedWordFile(dir.str());
  ASSERT_TRUE(edited.list);
  EXPECT_EQ(edited.list->words, (std::vector<BannedWord>{{"只有这个", ""}}));
  // One byte over the limit is enough for the file to yield no list at all.
  test::writeFile(dir.file(kBannedWordFileName), std::string(kBannedWordFileMostBytes + 1, 'x'));
  EXPECT_FALSE(readBannedWordFile(dir.str()).list);
}

// While banned words block, a product holding one keeps the whole file from being written.
TEST(WriteExportFile, BlockedBannedWordRefusesTheFile) {
  test::TempDir dir;
  test::writeFile(dir.file("goods.csv"), "earlier");
  PreparationOptions options;
  options.panel.bannedWords = "block";
  options.bannedWords = std::make_shared<const BannedWordList>(parseBannedWords("最佳\n"));
  ExportJob job;
  job.targetPath = dir.file("goods.csv");
  job.pictureSourceFolder = dir.str();
  job.options = options;
  job.quoting = [] { return Quoting{}; };
  // The clean product goes first, so the whole list has to be judged before the target is touched:
  // goods.csv still reads "earlier" afterwards.
  ProductRecord clean = product("1", "连衣裙", "");
  ProductRecord banned = product("2", "连衣裙", "");
  banned[Slot::desc] = "<b>最佳</b>";
  const ExportResult refused = writeExportFile({clean, banned}, job, {}, [] { return false; });
  EXPECT_EQ(refused.outcome, ExportOutcome::Refused);
  EXPECT_EQ(exportReport(refused, job.targetPath, {}).text, "商品“连衣裙”含违禁词「最佳」, 违禁词处理为禁止导出, 没有导出。");
  EXPECT_EQ(test::readFile(dir.file("goods.csv")), "earlier");

  EXPECT_EQ(writeExportFile({clean}, job, {}, [] { return false; }).outcome, ExportOutcome::Written);
  job.options.panel.bannedWords = "replace";
  EXPECT_EQ(writeExportFile({banned}, job, {}, [] { return false; }).outcome, ExportOutcome::Written);
}

}  // namespace
}  // namespace qm
