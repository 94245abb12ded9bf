/*
 * Runs the built quillmark-cli through the shell against a temporary run directory and checks its
 * exit status, its output and the files it leaves. Each test starts from a fresh CliRunDirectory,
 * which holds a category file, a product database and pictures. A test then writes Config.ini or
 * BannedWords.txt between commands to change the settings, so later commands in it see what
 * earlier ones left. In these tests status 2 stands for arguments or a run directory that are
 * refused, and status 1 for a command that was understood but failed or found something blocking.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "base/run_directory_lock.h"
#include "groups/category_file.h"
#include "product/product_store.h"
#include "support/command_outcome.h"
#include "support/export_products.h"
#include "support/picture_fixtures.h"
#include "support/temp_dir.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

using Outcome = test::CommandOutcome;

// Runs quillmark-cli with `arguments` (each already quoted for the shell).
Outcome runCli(const std::string& arguments) {
  // Standard error is dropped, so a test can compare the output exactly with what the command
  // prints on standard output. Tests that need the messages on standard error build their own
  // command line.
  return test::runCommand(std::string(QUILLMARK_CLI) + " " + arguments + " 2>/dev/null");
}

// A run directory with the two products of the expected files in 默认分组, their pictures, and a
// second, empty group.
struct CliRunDirectory {
  test::TempDir dir;
  // The ids storeRow returned, passed to --ids and expected at the start of a line that check
  // prints.
  std::string rich, plain;
  CliRunDirectory() {
    test::writeFile(dir.file("Category.sdb"), serializeCategoryFile({{"所有分组", 0, 0, 0, 3, 1},
                                                                     {"默认分组", 0, 0, 0, 2, 2},
                                                                     {"空", 0, 0, 0, 0, 2}}));
    ProductStore store(dir.file("Ydata.db"));
    EXPECT_FALSE(store.open().has_value());
    rich = test::storeRow(store, test::richProduct("默认分组"));
    plain = test::storeRow(store, test::plainProduct("默认分组"));
    // Closed before any test starts the command, which opens the same database from another
    // process.
    store.close();
    fs::create_directories(dir.file("images/默认分组"));
    for (const std::string& name : test::richProductPictureFiles()) test::writeFile(dir.file("images/默认分组/" + name), test::taggedGif(name));
  }
  // The single quotes keep the path one shell argument, which holds as long as the path has no
  // single quote in it.
  std::string runDir() const { return "--run-dir '" + dir.str() + "'"; }
  // The file is UTF-16LE behind a two-byte mark, which substr(2) skips. A file shorter than two
  // bytes makes substr throw, so call this only after an export that succeeded. The view is used
  // within the one expression because the string it points into ends with it.
  std::string exported(const std::string& name) const {
    return utf16leToUtf8(std::string_view(test::readFile(dir.file(name))).substr(2));
  }
};

// Compared byte for byte, so the encoding, the leading mark and the line ends count as well as the
// text.
std::string fixture(const char* name) { return test::readFile(std::string(QUILLMARK_EXPORT_FIXTURES) + "/" + name); }

TEST(CliExport, WritesTheGroupAsTheWindowDoes) {
  CliRunDirectory run;
  const Outcome older = runCli("export " + run.runDir() + " --out '" + run.dir.file("Goods.CSV") + "'");
  EXPECT_EQ(older.status, 0);
  // The name was given as Goods.CSV, but the file is written and reported in lower case. The
  // second line is the number of products.
  EXPECT_EQ(older.output, run.dir.file("goods.csv") + "\n2\n");
  EXPECT_EQ(test::readFile(run.dir.file("goods.csv")), fixture("two_products_older.csv"));
  // The pictures go into a folder beside the file, named after it without its extension.
  for (const std::string& name : test::richProductPictureFiles()) EXPECT_TRUE(fs::exists(run.dir.file("goods/" + name)));

  // Written in GBK, as the value 真 is not ASCII. Products and command stay the same, so the
  // setting alone accounts for the other layout.
  test::writeFile(run.dir.file("Config.ini"), utf8ToGbk("[Set]\r\nOutTb5=真\r\n"));
  EXPECT_EQ(runCli("export " + run.runDir() + " --out '" + run.dir.file("five.csv") + "'").status, 0);
  EXPECT_EQ(test::readFile(run.dir.file("five.csv")), fixture("two_products_layout5.csv"));
}

TEST(CliExport, IdsInTheirOrderAndPanelOptionsFromFlags) {
  CliRunDirectory run;
  // The plain product is named first although it was stored second, so following the stored order
  // would fail the comparison of the two positions below.
  const Outcome outcome = runCli("export " + run.runDir() + " --out '" + run.dir.file("ids.csv") + "' --ids " + run.plain + "," +
                                 run.rich + " --price-factor 2 --price-add 1 --round --stock 3");
  ASSERT_EQ(outcome.status, 0);
  const std::string text = run.exported("ids.csv");
  // The line break in the pattern ties the match to the start of a line, where the title stands.
  const std::size_t plainLine = text.find("\r\n\"B\"\t");
  const std::size_t richLine = text.find("\r\n\"连衣裙");
  ASSERT_NE(plainLine, std::string::npos);
  ASSERT_NE(richLine, std::string::npos);
  EXPECT_LT(plainLine, richLine);
  EXPECT_NE(text.find("\t199\t0\t3\t7\t"), std::string::npos);  // 99.00 × 2 + 1, stock 3 for one SKU
  // The SKU price follows the same rule, 99.00 × 2 + 1 = 199, but keeps six decimals even with
  // --round; the 3 after it is the stock.
  EXPECT_NE(text.find("199.000000:3::1627207:28320;"), std::string::npos);
}

TEST(CliExport, UsageErrorsAndUnwritableFile) {
  CliRunDirectory run;
  const std::string out = " --out '" + run.dir.file("x.csv") + "'";
  // Status 2 covers what is refused up front, such as a group that is unknown or empty, or a value
  // that is no number. The last case has sound arguments, but the folder of its target does not
  // exist, so the write itself fails with 1.
  const struct {
    std::string arguments;
    int status;
  } cases[] = {
      {"export " + run.runDir() + out + " --group 没有", 2},
      {"export " + run.runDir() + out + " --group 空", 2},
      {"export " + run.runDir() + out + " --ids ''", 2},
      {"export " + run.runDir() + out + " --ids 1,x", 2},
      {"export " + run.runDir(), 2},
      {"export " + run.runDir() + out + " --price-factor abc", 2},
      {"export " + run.runDir() + out + " --colour red", 2},
      {"export --run-dir '" + run.dir.file("nothing") + "'" + out, 2},
      {"import", 2},
      {"export " + run.runDir() + " --out '" + run.dir.file("missing/x.csv") + "'", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(runCli(c.arguments).status, c.status) << c.arguments;
  // The refused export cases that give --out share this target, so one look shows that none of
  // them created it.
  EXPECT_FALSE(fs::exists(run.dir.file("x.csv")));
}

// A window running from the directory holds its lock: both commands refuse and touch nothing.
TEST(CliCommands, RefuseARunDirectoryInUse) {
  CliRunDirectory run;
  // Kept in a named variable so that the lock lasts through both commands.
  const RunDirectoryLock window = RunDirectoryLock::acquire(run.dir.str());
  ASSERT_TRUE(window.held());
  EXPECT_EQ(runCli("export " + run.runDir() + " --out '" + run.dir.file("x.csv") + "'").status, 2);
  EXPECT_FALSE(fs::exists(run.dir.file("x.csv")));
  test::writeFile(run.dir.file("addresses.txt"), "https://item.taobao.com/item.htm?id=520000000001\n");
  EXPECT_EQ(runCli("copy " + run.runDir() + " --file '" + run.dir.file("addresses.txt") + "'").status, 2);
  EXPECT_FALSE(fs::exists(run.dir.file("List.txt")));
}

TEST(CliExport, PriceRulesRewriteEachPriceByItsRange) {
  CliRunDirectory run;
  // Without the single quotes the shell would end the command at the first semicolon.
  const std::string rules = " --price-rules '0-50:*1.5+2;50-200:*1.3+0;200-:*1.2+0'";
  ASSERT_EQ(runCli("export " + run.runDir() + " --out '" + run.dir.file("r.csv") + "'" + rules).status, 0);
  const std::string text = run.exported("r.csv");
  // 99.00 × 1.3 + 0 = 128.70.
  EXPECT_NE(text.find("\t128.70\t"), std::string::npos);           // the rich product's 99.00, in 50-200
  EXPECT_NE(text.find("\t128.700000:10::1627207:28320;\t"), std::string::npos);
  // 5 × 1.5 + 2 = 9.50.
  EXPECT_NE(text.find("\t9.50\t"), std::string::npos);             // the plain product's 5, in 0-50

  // Nothing covers prices from 50 to 60 here. Given by flag this is a usage error, status 2; the
  // same ranges in Config.ini give 1.
  EXPECT_EQ(runCli("export " + run.runDir() + " --out '" + run.dir.file("g.csv") + "' --price-rules '0-50:*1.5;60-:*1'").status, 2);
  // Ranges and a price factor cannot be combined.
  EXPECT_EQ(runCli("export " + run.runDir() + " --out '" + run.dir.file("g.csv") + "' --price-factor 2" + rules).status, 2);
  EXPECT_FALSE(fs::exists(run.dir.file("g.csv")));
}

// Without a price flag the prices follow Config.ini as the window's export does, ranges on their
// own included, and the command says which rule it used; unsound ranges in use write nothing.
TEST(CliExport, WithoutPriceFlagsThePricesFollowTheSettings) {
  CliRunDirectory run;
  const auto exportWith = [&](const std::string& config, const std::string& name) {
    test::writeFile(run.dir.file("Config.ini"), utf8ToGbk("[Set]\r\n" + config));
    // The order of the redirections matters: standard error first takes over the captured output,
    // then standard output is discarded. The other way round both would be lost.
    return test::runCommand(std::string(QUILLMARK_CLI) + " export " + run.runDir() + " --out '" + run.dir.file(name) +
                            "' 2>&1 >/dev/null");
  };
  const Outcome ranged = exportWith("PriceRulesOn=真\r\nPriceRules=0-50:*1.5+2;50-:*1.3+0\r\n", "r.csv");
  EXPECT_EQ(ranged.status, 0);
  EXPECT_NE(ranged.output.find("价格: 按Config.ini的价格区间 0-50:*1.5+2;50-:*1.3+0"), std::string::npos) << ranged.output;
  EXPECT_NE(run.exported("r.csv").find("\t128.70\t"), std::string::npos);

  const Outcome factor = exportWith("ChPrice=真\r\nMultiple=2\r\nAddPrice=1\r\n", "f.csv");
  EXPECT_EQ(factor.status, 0);
  EXPECT_NE(factor.output.find("原价 × 2 + 1"), std::string::npos) << factor.output;
  // 99.00 × 2 + 1 again, with two decimals because nothing asks for rounding.
  EXPECT_NE(run.exported("f.csv").find("\t199.00\t"), std::string::npos);

  EXPECT_EQ(exportWith("PriceRulesOn=真\r\nPriceRules=0-50:*1.5;60-:*1\r\n", "g.csv").status, 1);
  EXPECT_FALSE(fs::exists(run.dir.file("g.csv")));
}

TEST(CliCheck, PrintsOneLinePerFindingAndExitsByWhatBlocks) {
  CliRunDirectory run;
  const Outcome clean = runCli("check " + run.runDir());
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.output, "阻止 0, 提醒 0\n");
  EXPECT_TRUE(fs::exists(run.dir.file("BannedWords.txt")));  // the default list, for the seller to edit

  test::writeFile(run.dir.file("BannedWords.txt"), "连衣裙\n");
  // A postage id without a place of shipping brings the reminder expected below; the first check,
  // without this setting, gave none.
  test::writeFile(run.dir.file("Config.ini"), utf8ToGbk("[Set]\r\nPostageId=55\r\n"));
  const Outcome blocked = runCli("check " + run.runDir());
  EXPECT_EQ(blocked.status, 1);
  // The fields are product id, column, finding and value, parted by tabs. The reminder concerns
  // the whole export, so its id is empty.
  EXPECT_EQ(blocked.output, run.rich + "\t宝贝名称\t阻止:违禁词「连衣裙」\t连衣裙 \"新款\" \U0001F600\n"
                                       "\t省\t提醒:发货地未设置, 使用原店铺的发货地\t\n"
                                       "阻止 1, 提醒 1\n");
  // The export's own options count: replaced words no longer block.
  EXPECT_EQ(runCli("check " + run.runDir() + " --banned-words replace").status, 0);

  // --out and --check belong to export, a province needs its city as in 浙江/杭州, and a limit needs
  // its number.
  for (const char* wrong : {" --out x.csv", " --check", " --ship-from 浙江", " --banned-words maybe", " --title-limit"})
    EXPECT_EQ(runCli("check " + run.runDir() + wrong).status, 2) << wrong;
}

TEST(CliExport, ListingFlagsFillTheLinesAndCheckStopsABlockedExport) {
  CliRunDirectory run;
  test::writeFile(run.dir.file("BannedWords.txt"), "新款=潮款\n");
  // The quotes around B=>C keep the shell from taking > as a redirection.
  ASSERT_EQ(runCli("export " + run.runDir() + " --out '" + run.dir.file("l.csv") +
                   "' --ship-from 浙江/杭州 --postage-id 55 --shop-category ,11,22, --title-prefix 【店】 "
                   "--title-replace 'B=>C' --banned-words replace --check")
                .status,
            0);
  const std::string text = run.exported("l.csv");
  // The title's own quotes are doubled inside the quoted field, and 新款 has become 潮款 from the word
  // list.
  EXPECT_NE(text.find("\"【店】连衣裙 \"\"潮款\"\" \U0001F600\"\t50010850\t,11,22,\t0\t浙江\t杭州\t"), std::string::npos);
  EXPECT_NE(text.find("\r\n\"【店】C\"\t"), std::string::npos);
  EXPECT_NE(text.find("\t55\t\t\t100\t"), std::string::npos);  // 邮费模版ID, then 会员打折, 修改时间, 上传状态

  const Outcome blocked = runCli("export " + run.runDir() + " --out '" + run.dir.file("b.csv") + "' --title-limit 3 --check");
  EXPECT_EQ(blocked.status, 0);  // a limit cuts the title, so nothing is over it
  const Outcome refused = runCli("export " + run.runDir() + " --out '" + run.dir.file("r.csv") + "' --check --banned-words block");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.output.find("阻止:违禁词「新款」"), std::string::npos);
  EXPECT_FALSE(fs::exists(run.dir.file("r.csv")));
  // Without --check the banned word still stops the export, as the block mode does so by itself.
  EXPECT_EQ(runCli("export " + run.runDir() + " --out '" + run.dir.file("r.csv") + "' --banned-words block").status, 1);
  EXPECT_FALSE(fs::exists(run.dir.file("r.csv")));
}

TEST(CliImport, ImportsAnExportedPackageIntoAnotherGroupAndExitsByTheOutcome) {
  CliRunDirectory run;
  // Without --group the export takes 默认分组, where the fixture put both products.
  ASSERT_EQ(runCli("export " + run.runDir() + " --out '" + run.dir.file("goods.csv") + "'").status, 0);

  const Outcome imported = runCli("import " + run.runDir() + " --group 空 --file '" + run.dir.file("goods.csv") + "'");
  EXPECT_EQ(imported.status, 0) << imported.output;
  EXPECT_TRUE(imported.output.ends_with("成功 2, 重复 0, 失败 0, 跳过 0\n")) << imported.output;
  for (const std::string& name : test::richProductPictureFiles()) EXPECT_TRUE(fs::exists(run.dir.file("images/空/" + name)));
  ASSERT_EQ(runCli("export " + run.runDir() + " --group 空 --out '" + run.dir.file("again.csv") + "'").status, 0);
  // Exporting the imported group must give the same bytes, so a field lost or altered on the way
  // in would show here.
  EXPECT_EQ(test::readFile(run.dir.file("again.csv")), test::readFile(run.dir.file("goods.csv")));

  // Again: both are duplicates, which is no failure.
  const Outcome twice = runCli("import " + run.runDir() + " --group 空 --file '" + run.dir.file("goods.csv") + "'");
  EXPECT_EQ(twice.status, 0);
  EXPECT_TRUE(twice.output.ends_with("成功 0, 重复 2, 失败 0, 跳过 0\n")) << twice.output;

  test::writeFile(run.dir.file("plain.csv"), "not a package");
  // A file that is no package fails with 1, while an unknown group or a missing --file is a usage
  // error.
  EXPECT_EQ(runCli("import " + run.runDir() + " --group 空 --file '" + run.dir.file("plain.csv") + "'").status, 1);
  EXPECT_EQ(runCli("import " + run.runDir() + " --group 无此分组 --file '" + run.dir.file("goods.csv") + "'").status, 2);
  EXPECT_EQ(runCli("import " + run.runDir() + " --group 空").status, 2);
}

}  // namespace
}  // namespace qm
