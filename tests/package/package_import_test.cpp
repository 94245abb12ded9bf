/*
 * Checks that products written to a UTF-16, tab-separated package with a picture folder beside it
 * come back unchanged when imported into a product store. The usual path is to store rows in one
 * group, export them or build the text by hand, import the file into another group, then compare
 * the summary, the stored rows and the group's picture folder. Other tests hand the importer
 * broken files, lines and pictures and check both the reason given and what was left untouched. A
 * few tests drive the line reader and the small text converters directly. Each test builds its own
 * fixture, so no rows or files pass from one to the next.
 */
#include "package/package_import.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "package/assistant_file_reading.h"
#include "package/package_product.h"
#include "export/export_doubles.h"
#include "product/picture_names.h"
#include "support/picture_fixtures.h"
#include "support/export_products.h"
#include "textutil/encoding.h"
#include "textutil/md5.h"
#include "textutil/text_cleanup.h"
#include "textutil/decimal.h"
#include "support/temp_dir.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// Both groups live in the same store. Duplicates are judged within a group, so products exported
// from the first can be imported into the second while the originals are still there.
constexpr const char* kSource = "来源";
constexpr const char* kTarget = "目标";

// Builds the list in its stored form, where each SKU ends with ";;" and a single ";" parts its
// property pairs. For i = 0 the entry is "12.50:0:SKU-0:1627207:3000;20509:28300;;". The changing
// code and property numbers make a lost or reordered entry visible.
std::string salesPropertyRows(int count) {
  std::string skus;
  for (int i = 0; i < count; ++i)
    skus += "12.50:" + std::to_string(i % 7) + ":SKU-" + std::to_string(i) + ":1627207:" + std::to_string(3000 + i) +
            ";20509:" + std::to_string(28300 + i) + ";;";
  return skus;
}

// Products whose texts hold what a data file must protect: quotes where a quoted field would
// begin, line breaks of every kind, TABs, emoji, empty fields, and a long SKU list.
std::vector<test::ProductColumns> hostileProducts(const std::string& group) {
  // The rich product brings the pictures that the picture checks count on; the plain one is the
  // simple case beside it.
  std::vector<test::ProductColumns> products = {test::richProduct(group), test::plainProduct(group)};
  // A description that is just two quotes and a title that starts with one look like quoted fields
  // to a reader, so they show whether the writer escapes them. The emoji takes two UTF-16 units.
  products.push_back({{"宝贝名称", "\"新款\" 连衣裙 \U0001F389"},
                      {"宝贝价格", "0.10"},
                      {"宝贝描述", "\"\""},
                      {"属性文本", "1<:FG:>"},
                      {"销售属性别名", "1627207:3000:红\"色\r\n第二行"},
                      {"sell_point", "\"卖点\" \U0001F600"},
                      {"宝贝属性", "20000:1;\r\n1627207:3000;"},
                      {"出售方式", "\"A"},
                      {"分类", group}});
  // The quotes enclose the whole title and are part of it. A reader that strips them as field
  // quoting would change the product.
  products.push_back({{"宝贝名称", "\"整个带引号\""}, {"分类", group}});
  // The description starts with a quote and mixes CRLF, a lone LF, a lone CR and a TAB. If any of
  // them ended the field or the line, the columns after it would shift.
  products.push_back({{"宝贝名称", "六百个 SKU"},
                      {"宝贝价格", "12.50"},
                      {"宝贝数量", "1800"},
                      {"宝贝描述", "\"\r\n\"\n单独的换行\r单独的回车\t制表\"\"\"结尾\""},
                      {"销售属性组合", salesPropertyRows(600)},
                      {"分类", group}});
  // A line break inside the title, a TAB in a short column and an odd number of quotes are tried
  // here in columns other than the description.
  products.push_back({{"宝贝名称", "两行\r\n标题"},
                      {"属性文本", "123"},
                      {"food_security", "a\tb"},
                      {"wireless_desc", "\"\"\""},
                      {"宝贝描述", ""},
                      {"分类", group}});
  return products;
}

// Adds the import side to the export fixture, so one test can run both directions on the same
// store and the same temporary directory.
struct PackageFixture : test::ExportRunFixture {
  // The pictures go to the group's own folder, the place a later export of that group takes them
  // from. The job leaves the size bounds at their defaults; tests that need tighter ones build an
  // ImportJob themselves. An empty stop check lets the import run to its end.
  ImportSummary importInto(const std::string& group, const std::string& package, const StopCheck& stop = {}) {
    const ImportJob job{package, group, run.state.paths.groupPictureFolder(group)};
    return importPackage(run.state.productStore, run.state.errorLog, job, stop);
  }
  // The group's products must be checked before exportTo runs, since the export takes the checked
  // ones. The result is the raw file bytes, so two exports can be compared exactly; packageText
  // gives the readable text.
  std::string exportGroup(const std::string& group, const std::string& file) {
    checkAllOf(group);
    exportTo(file);
    return test::readFile(file);
  }
  // Counts in the table itself, so a test can hold the summary's figures against what was really
  // stored.
  std::size_t rowsIn(const std::string& group) {
    return run.state.productStore.query("SELECT 1 FROM 商品数据 WHERE 分类=?", {group}).rowCount();
  }
  // The names carry their extension and are appended straight to the folder path. Each file's
  // bytes depend on its name, so a picture stored under the wrong name shows up when contents are
  // compared.
  void storePictures(const std::string& group, const std::vector<std::string>& names) {
    const std::string folder = run.state.paths.groupPictureFolder(group);
    fs::create_directories(folder);
    for (const std::string& name : names) test::writeFile(folder + name, test::taggedGif(name));
  }
  std::string path(const std::string& name) { return run.dir.file(name); }
};

// The package's text (UTF-8) as the assistant writes it.
void writePackage(const std::string& path, const std::string& text) { test::writeFile(path, assistantFileBytes(text)); }

// A product line of a package, with the line break before it.
std::string packageLine(const std::string& title, const std::string& price, const std::string& picture = {},
                        AssistantLayout layout = AssistantLayout::Older) {
  // The break comes first, so lines can be appended directly to a header and the text ends without
  // an empty last line. Slots not set here stay empty.
  ProductRecord record;
  record[Slot::title] = title;
  record[Slot::price] = price;
  record[Slot::picture] = picture;
  return "\r\n" + assistantLine({record, "\"\""}, layout, {});
}

// A file that does not decode gives an empty string, and the problem text is dropped. It is meant
// for packages the test itself has just written.
std::string packageText(const std::string& path) {
  std::string problem;
  return assistantFileText(test::readFile(path), &problem).value_or("");
}

// The parameter picks the export layout: true turns on the setting for Layout5, false leaves the
// older one.
class RoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(RoundTrip, ExportImportExportGivesTheSameFileAndPictures) {
  PackageFixture fixture;
  if (GetParam()) fixture.useSettings("OutTb5=真\r\n");
  for (const test::ProductColumns& product : hostileProducts(kSource)) ASSERT_FALSE(test::storeRow(fixture.run.state.productStore, product).empty());
  fixture.storePictures(kSource, test::richProductPictureFiles());

  // The first export is the reference. Whatever the import loses or alters must show as a
  // difference in the second one, because the second is made only from the imported rows.
  const std::string first = fixture.exportGroup(kSource, fixture.path("first.csv"));
  const ImportSummary summary = fixture.importInto(kTarget, fixture.path("first.csv"));
  ASSERT_TRUE(summary.allWell()) << importSummaryText(summary);
  EXPECT_EQ(summary.counts().succeeded, static_cast<int>(hostileProducts(kSource).size()));
  const std::string second = fixture.exportGroup(kTarget, fixture.path("second.csv"));

  // The sizes are compared first for a short failure message. The contents are compared as a bool,
  // so that a mismatch prints the decoded text and not two long strings of UTF-16 bytes.
  ASSERT_EQ(first.size(), second.size());
  EXPECT_TRUE(first == second) << packageText(fixture.path("second.csv"));
  const std::vector<std::string> pictures = test::entryNames(fixture.path("first"));
  // Without this count, two exports that both lost their pictures would have equal, empty folders
  // and pass.
  EXPECT_EQ(pictures.size(), test::richProductPictureFiles().size());
  EXPECT_EQ(test::entryNames(fixture.path("second")), pictures);
  for (const std::string& name : pictures)
    EXPECT_EQ(test::readFile(fixture.path("second/" + name)), test::readFile(fixture.path("first/" + name)));
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, RoundTrip, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "Layout5" : "Older"; });

TEST(PackageImport, NewerLayoutColumnsAreFoundByTheirEnglishNames) {
  PackageFixture fixture;
  const std::string package = fixture.path("newer.csv");
  writePackage(package, test::readFile(std::string(QUILLMARK_EXPORT_FIXTURES) + "/newer_layout_package.txt"));
  fs::create_directories(fixture.path("newer"));
  // The package names its pictures without an extension, while the files beside it end in ".tbi".
  for (const char* name : {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", "cccccccccccccccccccccccccccccccc",
                           "dddddddddddddddddddddddddddddddd"})
    test::writeFile(fixture.path("newer/") + name + ".tbi", test::taggedGif(name));

  const ImportSummary summary = fixture.importInto(kTarget, package);
  ASSERT_TRUE(summary.allWell()) << importSummaryText(summary);
  ASSERT_EQ(summary.lines.size(), 2u);
  EXPECT_EQ(summary.lines[0].lineNumber, 4u);

  // Ordering by 编号 makes the rows come in the order they were stored, which the checks below take
  // to be the order of the package.
  ProductCursor row = fixture.run.state.productStore.query(
      "SELECT 宝贝名称,宝贝价格,宝贝数量,宝贝描述,宝贝图片,销售属性组合,属性文本,出售方式,销售属性别名,宝贝链接,"
      "wireless_desc,sell_point,省,城市,宝贝属性 FROM 商品数据 WHERE 分类=? ORDER BY 编号",
      {std::string(kTarget)});
  ASSERT_EQ(row.rowCount(), 2u);
  EXPECT_EQ(row.field(0), "春季新款 \"修身\" 衬衫");
  EXPECT_EQ(row.field(1), "128.50");
  EXPECT_EQ(row.field(2), "30");
  EXPECT_EQ(row.field(3), "<p>纯棉 \"衬衫\"</p>\r\n<p>第二行</p>");
  // Ordinary pictures are stored as bare names. The third belongs to a property value, so its
  // entry carries the pair 1627207:28341 after the name.
  EXPECT_EQ(row.field(4), "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa|bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb|"
                          "cccccccccccccccccccccccccccccccc:1:0:1627207:28341|");
  // Two SKUs, each closed by ";;". The empty part between the quantity and the first property is a
  // SKU without a code.
  EXPECT_EQ(row.field(5), "128.50:10::1627207:28341;20509:28383;;128.50:20::1627207:28341;20509:28384;;");
  EXPECT_EQ(row.field(6), "20000<:FG:>品牌 \"X\"");
  EXPECT_EQ(row.field(7), "SH-01");
  EXPECT_EQ(row.field(8), "1627207:28341:黑色");
  EXPECT_EQ(row.field(9), "600000000001");
  EXPECT_EQ(row.field(10), "<wapDesc><txt>手机</txt></wapDesc>");
  EXPECT_EQ(row.field(11), "卖点 \"一\"");
  EXPECT_EQ(row.field(12), "杭州");  // 省 holds the city
  EXPECT_EQ(row.field(13), "浙江");
  EXPECT_EQ(row.field(14), "20000:3275069;1627207:28341;");
  row.next();
  EXPECT_EQ(row.field(0), "无编号的商品");
  EXPECT_EQ(row.field(9), "");  // num_id 0 is no item number
  // The first product names three pictures; the fourth came in with the second product.
  EXPECT_EQ(test::entryNames(fixture.run.state.paths.groupPictureFolder(kTarget)).size(), 4u);
}

TEST(PackageImport, AFileThatCannotBeReadAsAPackageStoresNothingAndSaysWhy) {
  PackageFixture fixture;
  test::storeRow(fixture.run.state.productStore, test::plainProduct(kSource));
  fixture.exportGroup(kSource, fixture.path("good.csv"));
  // Decoded text, so the cases below can spoil a good package in one way at a time. The same text
  // written as UTF-8 fails by its encoding alone, and one extra byte makes the byte count odd.
  const std::string exported = packageText(fixture.path("good.csv"));
  // Each case needs only a fragment of the problem text. The fragments show that the reader names
  // just the columns it lacks: with 宝贝名称 present, 宝贝价格 and 新图片 are listed. A first line of
  // "versions" does not count as a version line, so that file is judged by its titles.
  const struct {
    const char* name;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"utf8.csv", exported, "不是 UTF-16"},
      {"cut.csv", assistantFileBytes(exported) + "x", "字节数为奇数"},
      {"empty.csv", "", "不是 UTF-16"},
      {"noheader.csv", assistantFileBytes("名称\t价格\r\nB\t5"), "缺少列标题 宝贝名称 宝贝价格 新图片"},
      {"noname.csv", assistantFileBytes("version 1.00\t\r\nfoo\tbar\r\n甲\t乙\r\nB\t5"), "缺少列名 title price picture"},
      // Text that only shares a column or two with the assistant's header is no package.
      {"titleonly.csv", assistantFileBytes("宝贝名称\t备注\r\n甲\t乙\r\n丙\t丁"), "缺少列标题 宝贝价格 新图片"},
      {"versiontitle.csv", assistantFileBytes("version 9\r\ntitle\tprice\r\n\r\n甲\t5"), "缺少列名 picture"},
      {"notversion.csv", assistantFileBytes("versions\ttitle\r\ntitle\tprice\tpicture\r\n甲\t5\t"), "缺少列标题"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::writeFile(fixture.path(c.name), c.bytes);
    const ImportSummary summary = fixture.importInto(kTarget, fixture.path(c.name));
    EXPECT_NE(summary.fileProblem.find(c.says), std::string::npos) << summary.fileProblem;
    EXPECT_NE(importSummaryText(summary).find("没有导入任何商品"), std::string::npos);
    EXPECT_TRUE(summary.lines.empty());
    EXPECT_EQ(fixture.rowsIn(kTarget), 0u);
  }
  // A big-endian file with its mark reads as well.
  std::string bigEndian = assistantFileBytes(exported);
  // Swapping each pair of bytes turns the whole file around, mark included: FF FE becomes FE FF
  // and the letter B goes from 42 00 to 00 42.
  for (std::size_t i = 0; i + 1 < bigEndian.size(); i += 2) std::swap(bigEndian[i], bigEndian[i + 1]);
  test::writeFile(fixture.path("be.csv"), bigEndian);
  // The failed cases left the target group empty, so this product cannot be taken for a duplicate.
  EXPECT_EQ(fixture.importInto(kTarget, fixture.path("be.csv")).counts().succeeded, 1);
}

TEST(PackageImport, BadLinesAreSkippedByLineNumberAndMissingPicturesAreTold) {
  PackageFixture fixture;
  test::ProductColumns priced = test::plainProduct(kSource);
  // The export writes this price as it stands, so it is left to the import to refuse it.
  priced["宝贝价格"] = "12元";
  test::storeRow(fixture.run.state.productStore, test::plainProduct(kSource));
  test::storeRow(fixture.run.state.productStore, priced);
  test::storeRow(fixture.run.state.productStore, test::richProduct(kSource));  // its pictures are not stored
  test::storeRow(fixture.run.state.productStore, {{"宝贝名称", "末尾"}, {"分类", kSource}});
  fixture.exportGroup(kSource, fixture.path("bad.csv"));
  // The first product's line (the file's second; the rich one spans two) loses its fields.
  std::string text = packageText(fixture.path("bad.csv"));
  // The older header is one line, so the first line break ends it and the product's line starts
  // two characters later.
  const std::size_t second = text.find("\r\n") + 2;
  // Only the text up to the next break is replaced. The number of lines stays the same, so the
  // numbers checked below still hold.
  text.replace(second, text.find("\r\n", second) - second, "B\t5");
  writePackage(fixture.path("bad.csv"), text);

  const ImportSummary summary = fixture.importInto(kTarget, fixture.path("bad.csv"));
  ASSERT_EQ(summary.lines.size(), 4u);
  EXPECT_EQ(summary.lines[0].fate, ImportFate::Skipped);
  EXPECT_EQ(summary.lines[0].reason, "只有 2 个字段, 表头有 49 列");
  EXPECT_EQ(summary.lines[1].fate, ImportFate::Skipped);
  EXPECT_EQ(summary.lines[1].reason, "宝贝价格 \"12元\" 不是数字");
  EXPECT_EQ(summary.lines[2].fate, ImportFate::Stored);
  // Missing pictures do not keep a product out: it is stored, and the files it lacks are listed
  // with its line.
  EXPECT_EQ(summary.lines[2].missingPictures, test::richProductPictureFiles());
  EXPECT_EQ(summary.lines[3].lineNumber, 6u);  // after the rich product's two lines
  EXPECT_EQ(summary.lines[3].fate, ImportFate::Stored);
  EXPECT_FALSE(summary.allWell());
  EXPECT_EQ(fixture.rowsIn(kTarget), 2u);
  const std::string report = importSummaryText(summary);
  EXPECT_NE(report.find("成功 2, 重复 0, 失败 0, 跳过 2"), std::string::npos) << report;
  EXPECT_NE(report.find("缺少图片 3 张"), std::string::npos) << report;
}

TEST(PackageImport, ProductsAlreadyInTheGroupAreDuplicates) {
  PackageFixture fixture;
  test::storeRow(fixture.run.state.productStore, test::richProduct(kSource));
  test::storeRow(fixture.run.state.productStore, test::plainProduct(kSource));
  fixture.storePictures(kSource, test::richProductPictureFiles());
  fixture.exportGroup(kSource, fixture.path("p.csv"));
  // Without item numbers: the same title with the same pictures, even within one package.
  std::string text = packageText(fixture.path("p.csv"));
  // The last line break starts the last product, which is the plain one and takes a single line.
  // Appending from there repeats that product, break included, giving three products of which the
  // third equals the second.
  writePackage(fixture.path("twice.csv"), text + text.substr(text.rfind("\r\n")));
  EXPECT_EQ(countsLine(fixture.importInto(kTarget, fixture.path("twice.csv")).counts()), "成功 2, 重复 1, 失败 0, 跳过 0");
  EXPECT_EQ(countsLine(fixture.importInto(kTarget, fixture.path("p.csv")).counts()), "成功 0, 重复 2, 失败 0, 跳过 0");
  EXPECT_EQ(fixture.rowsIn(kTarget), 2u);

  // With an item number: the number decides, whatever the title.
  test::storeRow(fixture.run.state.productStore, {{"宝贝名称", "别的标题"}, {"宝贝链接", "600000000001"}, {"分类", "新"}});
  // The row stored above has the item number of this package's first product but another title.
  // Its second product has no item number, so it is compared by title and pictures and is new to
  // the group.
  writePackage(fixture.path("newer.csv"), test::readFile(std::string(QUILLMARK_EXPORT_FIXTURES) + "/newer_layout_package.txt"));
  const ImportSummary summary = fixture.importInto("新", fixture.path("newer.csv"));
  ASSERT_EQ(summary.lines.size(), 2u);
  EXPECT_EQ(summary.lines[0].fate, ImportFate::Duplicate);
  EXPECT_EQ(summary.lines[1].fate, ImportFate::Stored);
}

// A package of `count` products with a title and a price; product `refused` is titled kRefusedTitle.
constexpr const char* kRefusedTitle = "数据库拒绝";
// The default of -1 matches no index, so no product is refused. The numbered titles differ from
// each other, which keeps the duplicate check out of the counts.
std::string plainPackage(int count, int refused = -1) {
  std::string text = assistantHeader(AssistantLayout::Layout5);
  for (int i = 0; i < count; ++i) {
    ProductRecord record;
    record[Slot::title] = i == refused ? kRefusedTitle : "商品 " + std::to_string(i);
    record[Slot::price] = "5";
    text += "\r\n" + assistantLine({record, "\"\""}, AssistantLayout::Layout5, {});
  }
  return text;
}

// Makes the database refuse every product titled kRefusedTitle, as it refuses a row it cannot keep.
void refuseTitledProducts(ProductStore& store) {
  // ABORT undoes only the failing insert and leaves earlier rows of the same transaction in place,
  // so one refused product need not cost the others. The title is pasted into the SQL because a
  // trigger body cannot hold bound parameters. The trigger watches the whole table, whichever
  // group is imported.
  ASSERT_EQ(store.write(std::string("CREATE TRIGGER refuse BEFORE INSERT ON 商品数据 WHEN NEW.宝贝名称='") +
                        kRefusedTitle + "' BEGIN SELECT RAISE(ABORT, 'refused'); END"),
            "");
}

TEST(PackageImport, ARefusedProductFailsAloneAndAStopKeepsWholeProducts) {
  PackageFixture fixture;
  refuseTitledProducts(fixture.run.state.productStore);
  writePackage(fixture.path("many.csv"), plainPackage(1200, 700));
  const ImportSummary summary = fixture.importInto(kTarget, fixture.path("many.csv"));
  EXPECT_EQ(countsLine(summary.counts()), "成功 1199, 重复 0, 失败 1, 跳过 0");
  // The header has no entry in the summary, so the index of a line here equals the product's
  // number.
  EXPECT_EQ(summary.lines[700].fate, ImportFate::Failed);
  EXPECT_NE(summary.lines[700].reason.find("保存失败:"), std::string::npos);
  EXPECT_EQ(fixture.rowsIn(kTarget), 1199u);

  int asked = 0;
  // The check answers no 600 times and yes on the 601st. It is asked once before each product, so
  // exactly 600 are stored and the import ends before it reaches product 700, which would be
  // refused.
  const ImportSummary stopped = fixture.importInto("停", fixture.path("many.csv"), [&] { return ++asked > 600; });
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(stopped.counts().succeeded, 600);
  EXPECT_EQ(fixture.rowsIn("停"), 600u);
  EXPECT_NE(importSummaryText(stopped).find("导入已停止"), std::string::npos);
}

TEST(PackageProduct, FormsAreUndone) {
  // An entry without a property pair becomes a bare name, and one with a pair keeps it behind
  // ":1:0:". The first number alone does not tell them apart: 1 stands before a plain picture here
  // and before a property picture in the next check.
  EXPECT_EQ(pictureListFromForm("A:1:0:|;B:1:1:|;C:2:0:1627207:28320|;"), "A|B|C:1:0:1627207:28320|");
  EXPECT_EQ(pictureListFromForm("A:0:0:|;C:1:0:1627207:28320|;"), "A|C:1:0:1627207:28320|");
  EXPECT_EQ(pictureListFromForm(""), "");
  // Entries that carry the picture's address after "|" still name their pictures.
  EXPECT_EQ(pictureListFromForm("A:1:0:|http://img.example/a.jpg;B:1:1:|;C:2:0:1627207:28320|http://img.example/c.jpg;"),
            "A|B|C:1:0:1627207:28320|");
  // The file parts SKUs and property pairs with the same single ";", while the stored form closes
  // each SKU with ";;". In this text "2:2" still belongs to the first SKU and "3.00:4:X:1:3"
  // begins the second.
  EXPECT_EQ(storedSkuList("1.00:2::1:1;2:2;3.00:4:X:1:3;"), "1.00:2::1:1;2:2;;3.00:4:X:1:3;;");
  EXPECT_EQ(storedSkuList(""), "");
}

TEST(AssistantFileReading, QuotedFieldsHoldTabsLineBreaksAndQuotesAndLinesAreNumbered) {
  const std::string text = "宝贝名称\t宝贝描述\t宝贝价格\t新图片\r\n\"a\"\"b\"\t\"x\ty\r\nz\"\n\r\nc\tunterminated \"\rlast\t\"open";
  AssistantHeader header;
  std::vector<AssistantLine> lines;
  // The call returns a problem, or nothing when the text was read. The callback takes over each
  // line and returns true to go on.
  ASSERT_FALSE(readAssistantFile(text, header, [&](AssistantLine&& line) {
    lines.push_back(std::move(line));
    return true;
  }));
  EXPECT_EQ(header.kind, HeaderKind::Named);
  // The line break right after the second product line is an empty line. It yields no entry,
  // though it is counted.
  ASSERT_EQ(lines.size(), 3u);
  // This line starts on 2 and runs to 3 through its quoted break. The empty line is 4, so the next
  // product is on 5; a lone CR ends that one and puts the last on 6.
  EXPECT_EQ(lines[0].lineNumber, 2u);
  EXPECT_EQ(lines[0].fields, (std::vector<std::string>{"a\"b", "x\ty\r\nz"}));
  EXPECT_EQ(lines[1].lineNumber, 5u);
  // A quote that does not open the field is an ordinary character. A field that does open with one
  // and never closes runs to the end of the text, as "open" does below. Lines shorter than the
  // header are handed over as they are.
  EXPECT_EQ(lines[1].fields, (std::vector<std::string>{"c", "unterminated \""}));
  EXPECT_EQ(lines[2].lineNumber, 6u);
  EXPECT_EQ(lines[2].fields, (std::vector<std::string>{"last", "open"}));
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// A package of one product whose picture list is `picture`, its picture folder made empty.
void onePicturePackage(PackageFixture& fixture, const std::string& picture) {
  // The picture folder has the package's name without its extension, so pkg.csv takes its pictures
  // from pkg.
  writePackage(fixture.path("pkg.csv"), assistantHeader(AssistantLayout::Older) + packageLine("带图片的商品", "5", picture));
  fs::create_directories(fixture.path("pkg"));
}

std::string storedPicture(PackageFixture& fixture) {
  ProductCursor row = fixture.run.state.productStore.query("SELECT 宝贝图片 FROM 商品数据 WHERE 分类=?", {kTarget});
  // "(none)" separates a product that was not stored from one stored with an empty picture list.
  return row.atEnd() ? "(none)" : row.field(0);
}

// Whatever stands in the package's picture folder, the import neither hangs, nor reads past a
// bound, nor takes anything but a whole picture, nor writes over a stored one.
TEST(PackageImport, PicturesOfAPackageAreTakenOnlyWhenTheyAreWholePicturesInTheirFolder) {
  const std::string gif = test::taggedGif("p1");
  // When the group already has another picture of the same name, the incoming one is saved under
  // the MD5 of its bytes, and the product's list is changed to match.
  const std::string renamed = md5HexOfBytes(gif);
  // Each setup fills the package's folder, and where needed the group's folder, before the import.
  // The pipe has no writer, so merely opening it for reading could block; its type has to be found
  // out first.
  const struct {
    const char* name;
    std::function<void(PackageFixture&, const std::string& source, const std::string& group)> setUp;
    std::string picture;             // the product's stored picture list after the import
    std::vector<std::string> group;  // the group's picture folder after the import
    const char* reportSays;          // in the line of the report; "" when the line is simply stored
  } cases[] = {
      {"whole picture", [&](auto&, const auto& source, const auto&) { test::writeFile(source + "p1.tbi", gif); },
       "p1|", {"p1.tbi"}, ""},
      {"pipe", [](auto&, const auto& source, const auto&) { ASSERT_EQ(::mkfifo((source + "p1.tbi").c_str(), 0600), 0); },
       "p1|", {}, "不是普通文件"},
      {"folder", [](auto&, const auto& source, const auto&) { fs::create_directory(source + "p1.tbi"); },
       "p1|", {}, "是一个文件夹"},
      {"link out of the folder",
       [&](auto& f, const auto& source, const auto&) {
         test::writeFile(f.path("outside.gif"), gif);
         // The link leads to a whole, small picture, so the only ground for refusing it is where
         // it lies.
         fs::create_symlink(f.path("outside.gif"), source + "p1.tbi");
       },
       "p1|", {}, "之外的符号链接"},
      {"link to a device", [](auto&, const auto& source, const auto&) { fs::create_symlink("/dev/zero", source + "p1.tbi"); },
       "p1|", {}, "之外的符号链接"},
      {"link inside the folder",
       [&](auto&, const auto& source, const auto&) {
         test::writeFile(source + "real.gif", gif);
         // A link as such is no reason for refusal. This one stays in the folder, so it is
         // followed and a picture of its own name appears in the group.
         fs::create_symlink(source + "real.gif", source + "p1.tbi");
       },
       "p1|", {"p1.tbi"}, ""},
      {"over the size bound",
       [](auto&, const auto& source, const auto&) {
         test::writeFile(source + "p1.tbi", "GIF89a");
         // The file starts like a GIF, but its 4096 bytes exceed the 1024 this test allows, so the
         // size decides before the contents do.
         fs::resize_file(source + "p1.tbi", 4096);  // a sparse file: nothing is written
       },
       "p1|", {}, "超过了允许的大小"},
      {"no picture", [](auto&, const auto& source, const auto&) { test::writeFile(source + "p1.tbi", "<html>404</html>"); },
       "p1|", {}, "不是完整的图片"},
      {"cut picture", [](auto&, const auto& source, const auto&) { test::writeFile(source + "p1.tbi", "\xFF\xD8\xFF\xE0 cut"); },
       "p1|", {}, "不是完整的图片"},
      {"same name, same bytes",
       [&](auto&, const auto& source, const auto& group) {
         test::writeFile(source + "p1.tbi", gif);
         // Equal bytes count as the same picture: nothing is renamed and the list keeps its name.
         test::writeFile(group + "p1.tbi", gif);
       },
       "p1|", {"p1.tbi"}, ""},
      {"same name, other bytes",
       [&](auto&, const auto& source, const auto& group) {
         test::writeFile(source + "p1.tbi", gif);
         test::writeFile(group + "p1.tbi", test::taggedGif("another product's"));
       },
       renamed + "|", {renamed + ".tbi", "p1.tbi"}, "已另存为新名字: p1.tbi → " },
      {"same name, a link", [&](auto& f, const auto& source, const auto& group) {
         test::writeFile(source + "p1.tbi", gif);
         test::writeFile(f.path("precious"), "keep");
         // The link occupies the name in the group's folder. Writing to it would change the file
         // it points to, so the picture takes the new name and the link stays.
         fs::create_symlink(f.path("precious"), group + "p1.tbi");
       },
       renamed + "|", {renamed + ".tbi", "p1.tbi"}, "已另存为新名字"},
      {"missing", [](auto&, const auto&, const auto&) {}, "p1|", {}, "数据包中缺少 1 张图片"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PackageFixture fixture;
    onePicturePackage(fixture, "p1|");
    const std::string group = fixture.run.state.paths.groupPictureFolder(kTarget);
    // Some setups write into this folder, so it must exist before they run.
    fs::create_directories(group);
    c.setUp(fixture, fixture.path("pkg/"), group);

    // The bound of 1024 bytes keeps the oversized case small, while the test pictures stay below
    // it.
    const ImportJob job{fixture.path("pkg.csv"), kTarget, group, {.pictureBytes = 1024}};
    const ImportSummary summary = importPackage(fixture.run.state.productStore, fixture.run.state.errorLog, job, {});
    ASSERT_EQ(summary.lines.size(), 1u);
    // A refused or missing picture is reported with its line, but the product is stored all the
    // same.
    EXPECT_EQ(summary.lines[0].fate, ImportFate::Stored);
    EXPECT_EQ(storedPicture(fixture), c.picture);
    // The full listing also catches leftovers, such as a partly copied picture. The MD5 name
    // begins with a hex digit and so comes before "p1.tbi".
    EXPECT_EQ(test::entryNames(group), c.group);
    const std::string line = importLineText(summary.lines[0]);
    if (*c.reportSays) {
      EXPECT_NE(line.find(c.reportSays), std::string::npos) << line;
    } else {
      EXPECT_TRUE(summary.allWell()) << line;
    }
    if (fs::exists(fixture.path("precious"))) {
      EXPECT_EQ(test::readFile(fixture.path("precious")), "keep");
    }
  }
}

TEST(PackageImport, PictureNamesThatLeaveTheFolderAreToldByName) {
  PackageFixture fixture;
  onePicturePackage(fixture, "../evil|a\\b|ok|");
  // Seen from the pkg folder, "../evil" leads to exactly this file. It exists and is a whole
  // picture, so the refusal can only come from the name.
  test::writeFile(fixture.path("evil.tbi"), test::taggedGif("evil"));
  test::writeFile(fixture.path("pkg/ok.tbi"), test::taggedGif("ok"));
  const ImportSummary summary = fixture.importInto(kTarget, fixture.path("pkg.csv"));
  ASSERT_EQ(summary.lines.size(), 1u);
  EXPECT_EQ(summary.lines[0].refusedPictures,
            (std::vector<std::string>{"../evil: 图片名含有 / \\ 或 .., 没有导入", "a\\b: 图片名含有 / \\ 或 .., 没有导入"}));
  // The refused names do not hold back the valid one in the same list.
  EXPECT_EQ(test::entryNames(fixture.run.state.paths.groupPictureFolder(kTarget)), std::vector<std::string>{"ok.tbi"});
  EXPECT_FALSE(fs::exists(fixture.run.state.paths.imagesDirectory + "evil.tbi"));
}

// A line whose field the table would refuse is skipped by its reason before its pictures come in.
TEST(PackageImport, ALineTheTableWouldRefuseIsSkippedBeforeItsPicturesCome) {
  PackageFixture fixture;
  std::string text = assistantHeader(AssistantLayout::Older);
  ProductRecord record;
  // One character over the limit of 70. The picture beside it is whole, so only the order of the
  // checks keeps it out of the group's folder.
  record[Slot::title] = std::string(71, 'x');
  record[Slot::picture] = "p1|";
  text += "\r\n" + assistantLine({record, "\"\""}, AssistantLayout::Older, {});
  writePackage(fixture.path("pkg.csv"), text);
  fs::create_directories(fixture.path("pkg"));
  test::writeFile(fixture.path("pkg/p1.tbi"), test::taggedGif("p1"));
  const ImportSummary summary = fixture.importInto(kTarget, fixture.path("pkg.csv"));
  ASSERT_EQ(summary.lines.size(), 1u);
  EXPECT_EQ(summary.lines[0].fate, ImportFate::Skipped);
  EXPECT_EQ(summary.lines[0].reason, "宝贝名称 超过 70 个字符");
  EXPECT_FALSE(fs::exists(fixture.run.state.paths.groupPictureFolder(kTarget) + "p1.tbi"));
}

// A line the database refuses takes back the pictures it brought, but not one another line shares;
// the same product again later is no duplicate of it but is tried on its own.
TEST(PackageImport, ARefusedLineRemovesThePicturesItCopied) {
  PackageFixture fixture;
  refuseTitledProducts(fixture.run.state.productStore);
  std::string text = assistantHeader(AssistantLayout::Older);
  // The first product brings in "shared". The second copies "own", is refused, and takes only that
  // back. The third has the same title and pictures as the second; it counts as failed and not as
  // a duplicate, since nothing of the second was stored.
  for (const auto& [title, picture] : {std::pair{"好", "shared|"}, std::pair{kRefusedTitle, "own|shared|"},
                                       std::pair{kRefusedTitle, "own|shared|"}}) {
    ProductRecord record;
    record[Slot::title] = title;
    record[Slot::picture] = picture;
    text += "\r\n" + assistantLine({record, "\"\""}, AssistantLayout::Older, {});
  }
  writePackage(fixture.path("pkg.csv"), text);
  fs::create_directories(fixture.path("pkg"));
  for (const char* name : {"own", "shared"}) test::writeFile(fixture.path("pkg/") + name + ".tbi", test::taggedGif(name));

  const ImportSummary summary = fixture.importInto(kTarget, fixture.path("pkg.csv"));
  EXPECT_EQ(countsLine(summary.counts()), "成功 1, 重复 0, 失败 2, 跳过 0");
  ASSERT_EQ(summary.lines.size(), 3u);
  EXPECT_NE(summary.lines[2].reason.find("保存失败:"), std::string::npos) << importLineText(summary.lines[2]);
  EXPECT_EQ(test::entryNames(fixture.run.state.paths.groupPictureFolder(kTarget)), std::vector<std::string>{"shared.tbi"});

  // Where the group holds a picture of the name with other bytes, both lines take the new name: the
  // refused one removes it, and the later one, stored, brings it in again.
  ASSERT_EQ(fixture.run.state.productStore.write(
                "CREATE TRIGGER refusePrice BEFORE INSERT ON 商品数据 WHEN NEW.宝贝价格='7' BEGIN SELECT RAISE(ABORT, 'refused'); END"),
            "");
  std::string again = assistantHeader(AssistantLayout::Older);
  // The two lines differ only in price, so the trigger refuses the first and lets the second
  // through. With the same title and picture, the second would be a duplicate if the first had
  // been stored.
  for (const char* price : {"7", "5"}) again += packageLine("再来", price, "own|");
  writePackage(fixture.path("pkg.csv"), again);
  // A group of its own, so neither the rows nor the pictures of the first half play a part.
  const std::string renaming = "改名";
  const std::string folder = fixture.run.state.paths.groupPictureFolder(renaming);
  fs::create_directories(folder);
  test::writeFile(folder + "own.tbi", test::taggedGif("other"));
  const ImportSummary renamed = fixture.importInto(renaming, fixture.path("pkg.csv"));
  EXPECT_EQ(countsLine(renamed.counts()), "成功 1, 重复 0, 失败 1, 跳过 0") << importSummaryText(renamed);
  ProductCursor stored = fixture.run.state.productStore.query("SELECT 宝贝图片 FROM 商品数据 WHERE 分类=?", {renaming});
  ASSERT_FALSE(stored.atEnd());
  const std::vector<std::string> names = pictureFileNames(stored.field(0));
  ASSERT_EQ(names.size(), 1u);
  // The stored list must name the file under its new name. The two reads below show that this file
  // holds the package's bytes and that the older "own.tbi" was not touched.
  EXPECT_NE(names[0], "own.tbi");
  EXPECT_EQ(test::readFile(folder + names[0]), test::taggedGif("own"));
  EXPECT_EQ(test::readFile(folder + "own.tbi"), test::taggedGif("other"));
}

// What stands at the package's own path is refused with its reason, and a line longer than the
// bound is passed over by line while the lines around it are stored.
TEST(PackageImport, AFileThatIsNoRegularFileOrHoldsAnOverlongLineIsRefusedWithItsReason) {
  PackageFixture fixture;
  fs::create_directory(fixture.path("folder.csv"));
  // As with pictures, a pipe without a writer would block a plain open, so the import has to look
  // at the type of the file before reading.
  ASSERT_EQ(::mkfifo(fixture.path("pipe.csv").c_str(), 0600), 0);
  for (const char* name : {"folder.csv", "pipe.csv", "missing.csv"}) {
    SCOPED_TRACE(name);
    const ImportSummary summary = fixture.importInto(kTarget, fixture.path(name));
    EXPECT_NE(summary.fileProblem.find(fixture.path(name)), std::string::npos) << summary.fileProblem;
    EXPECT_TRUE(summary.lines.empty());
  }
  EXPECT_NE(fixture.importInto(kTarget, fixture.path("pipe.csv")).fileProblem.find("不是普通文件"), std::string::npos);

  std::string text = plainPackage(3);
  // The last line break stands before the third product, so the long line goes in between the
  // second and the third.
  const std::size_t second = text.rfind("\r\n");
  text.insert(second, "\r\n" + std::string(5000, 'x') + "\t5");
  writePackage(fixture.path("long.csv"), text);
  // Only the line bound is lowered, to 4096 bytes; the inserted line has more than 5000
  // characters.
  const ImportJob job{fixture.path("long.csv"), kTarget, fixture.run.state.paths.groupPictureFolder(kTarget),
                      {.lineBytes = 4096}};
  const ImportSummary summary = importPackage(fixture.run.state.productStore, fixture.run.state.errorLog, job, {});
  ASSERT_EQ(summary.lines.size(), 4u) << importSummaryText(summary);
  EXPECT_EQ(summary.lines[2].fate, ImportFate::Skipped);
  EXPECT_NE(summary.lines[2].reason.find("这一行超过 4096 字节"), std::string::npos) << summary.lines[2].reason;
  // Two products before the long line and one after it: the reader finds the start of the next
  // line again.
  EXPECT_EQ(summary.counts().succeeded, 3);
  EXPECT_EQ(fixture.rowsIn(kTarget), 3u);
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// Prices the export writes as stored read back as the same prices.
TEST(PackageImport, PricesTheExportWritesAreReadBack) {
  PackageFixture fixture;
  // Spaces at either end, a point without decimals and thousands separators are all accepted, and
  // the check below expects them back exactly as written, not tidied into plain numbers.
  const std::vector<std::string> prices = {" 12", "5.", "1,234.00", "0.5", "12 ", "12,345,678.5"};
  for (const std::string& price : prices)
    test::storeRow(fixture.run.state.productStore, {{"宝贝名称", "价格 " + price}, {"宝贝价格", price}, {"分类", kSource}});
  fixture.exportGroup(kSource, fixture.path("p.csv"));
  const ImportSummary summary = fixture.importInto(kTarget, fixture.path("p.csv"));
  EXPECT_TRUE(summary.allWell()) << importSummaryText(summary);
  ProductCursor row = fixture.run.state.productStore.query("SELECT 宝贝价格 FROM 商品数据 WHERE 分类=? ORDER BY 编号", {kTarget});
  for (const std::string& price : prices) {
    ASSERT_FALSE(row.atEnd());
    EXPECT_EQ(row.field(0), price);
    row.next();
  }
  // "1,23" fails because a comma must be followed by a group of three digits, and a minus sign is
  // refused even before zero. The others have a unit, a second point, an exponent or nine
  // decimals.
  const std::vector<std::string> notPrices = {"12元", "1,23", "-5", "-0", "1.2.3", "1e3", "1.000000001"};
  for (const std::string& notAPrice : notPrices) EXPECT_FALSE(isPriceText(notAPrice)) << notAPrice;
  // In a package, each is refused by its line with the price it holds.
  std::string text = assistantHeader(AssistantLayout::Layout5);
  // These lines are written directly, without storing and exporting products, so the import alone
  // judges them.
  for (const std::string& notAPrice : notPrices) text += packageLine("价格 " + notAPrice, notAPrice, {}, AssistantLayout::Layout5);
  writePackage(fixture.path("bad.csv"), text);
  const ImportSummary refused = fixture.importInto("错", fixture.path("bad.csv"));
  ASSERT_EQ(refused.lines.size(), notPrices.size());
  for (std::size_t i = 0; i < notPrices.size(); ++i) {
    EXPECT_EQ(refused.lines[i].fate, ImportFate::Skipped) << notPrices[i];
    EXPECT_EQ(refused.lines[i].reason, "宝贝价格 \"" + notPrices[i] + "\" 不是数字");
  }
  EXPECT_EQ(fixture.rowsIn("错"), 0u);
}

// A spreadsheet that saves the file again quotes every field holding a double quote, a TAB or a
// line break, whatever column it is in, and leaves the others bare: the import reads the same
// products back.
std::string spreadsheetResave(const std::string& text) {
  AssistantHeader header;
  std::string resaved;
  // EXPECT is used because ASSERT would need a function that returns nothing. The call also fills
  // in the header, whose line count is needed further down.
  EXPECT_FALSE(readAssistantFile(text, header, [&](AssistantLine&& line) {
    resaved += "\r\n";
    for (std::size_t i = 0; i < line.fields.size(); ++i) {
      const std::string& field = line.fields[i];
      if (i) resaved += '\t';
      // Quotes inside the field are doubled before it is wrapped, so a"b becomes "a""b". A field
      // with none of the four characters is written bare.
      resaved += field.find_first_of("\"\t\r\n") == std::string::npos ? field : "\"" + replaceAll(field, "\"", "\"\"") + "\"";
    }
    return true;
  }));
  std::size_t headerEnd = 0;
  // Finds the break that ends the last header line. The first search starts at 0 and each later
  // one two characters past the break just found; with breaks at 10, 20 and 30 and three header
  // lines, the result is 30.
  for (std::size_t i = 0; i < header.lines; ++i) headerEnd = text.find("\r\n", headerEnd + (i ? 2 : 0));
  // The header is copied as it was. Each resaved line begins with its own break, so the header is
  // cut just before one.
  return text.substr(0, headerEnd) + resaved;
}

class Resave : public ::testing::TestWithParam<bool> {};

TEST_P(Resave, ASpreadsheetResaveImportsAsTheExportItself) {
  PackageFixture fixture;
  if (GetParam()) fixture.useSettings("OutTb5=真\r\n");
  for (const test::ProductColumns& product : hostileProducts(kSource)) ASSERT_FALSE(test::storeRow(fixture.run.state.productStore, product).empty());
  // These quotes stand in the middle of the title, where a reader takes them as plain characters.
  // The resave wraps and doubles them, so the same title arrives in another written form.
  test::storeRow(fixture.run.state.productStore, {{"宝贝名称", "标题 \"引号\" 中间"}, {"宝贝价格", "5"}, {"分类", kSource}});
  fixture.storePictures(kSource, test::richProductPictureFiles());
  const std::string first = fixture.exportGroup(kSource, fixture.path("first.csv"));
  writePackage(fixture.path("resaved.csv"), spreadsheetResave(packageText(fixture.path("first.csv"))));
  // Pictures are looked for in a folder named after the package, so the resaved file needs one
  // called "resaved". The folder itself may be a link: its pictures are still accepted.
  fs::create_directory_symlink(fixture.path("first"), fixture.path("resaved"));

  const ImportSummary summary = fixture.importInto(kTarget, fixture.path("resaved.csv"));
  ASSERT_TRUE(summary.allWell()) << importSummaryText(summary);
  const std::string second = fixture.exportGroup(kTarget, fixture.path("second.csv"));
  EXPECT_TRUE(first == second) << packageText(fixture.path("second.csv"));
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, Resave, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "Layout5" : "Older"; });

// Read from disk a piece at a time, a file gives the lines read from memory: a line across
// pieces, a quoted line break and a character of two UTF-16 units cut by a piece's end.
TEST(AssistantFileReading, AFileReadInPiecesGivesTheLinesOfTheWholeText) {
  test::TempDir dir;
  // The one added letter moves each emoji by one UTF-16 unit. A piece that ends between two of
  // them with one shift ends in the middle of one with the other.
  for (const std::size_t shift : {0u, 1u}) {
    std::string text = "宝贝名称\t宝贝价格\t新图片\t宝贝描述\r\n";
    text += "一\t5\t\t\"" + std::string(shift, 'a') + "\r\n";
    // At four bytes each in UTF-16 these make about 1.6 MB inside one quoted field, enough to run
    // over several pieces.
    for (int i = 0; i < 400000; ++i) text += "\U0001F600";
    text += "\"\r\n二\t6\t\t\"x\"\"y\"";
    const std::string path = dir.file("big.csv");
    test::writeFile(path, assistantFileBytes(text));

    // Collects the lines from either reader, so both are driven by the same callback and their
    // results can be compared one to one.
    const auto linesOf = [](const auto& read) {
      std::vector<AssistantLine> lines;
      read([&](AssistantLine&& line) {
        lines.push_back(std::move(line));
        return true;
      });
      return lines;
    };
    AssistantHeader header;
    const std::vector<AssistantLine> whole = linesOf([&](const auto& on) { ASSERT_FALSE(readAssistantFile(text, header, on)); });
    const std::vector<AssistantLine> pieces = linesOf([&](const auto& on) {
      // Both bounds, 1 GiB for the file and 8 MiB for a line, lie well above this text, so neither
      // cuts the reading short.
      OutsideFile file(path, std::uint64_t{1} << 30);
      ASSERT_EQ(readAssistantFile(file, 8u << 20, header, on).problem, "");
    });
    ASSERT_EQ(whole.size(), 2u);
    ASSERT_EQ(pieces.size(), 2u);
    for (std::size_t i = 0; i < whole.size(); ++i) {
      EXPECT_EQ(pieces[i].lineNumber, whole[i].lineNumber);
      // Compared as a bool so that a failure prints the shift and not a field of 400000 emoji.
      EXPECT_TRUE(pieces[i].fields == whole[i].fields) << shift;
    }
    // The text ends right on the closing quote, with no line break after it. The reader must tell
    // that quote from the first half of a doubled one.
    EXPECT_EQ(whole[1].fields[3], "x\"y");
  }
}

}  // namespace
}  // namespace qm
