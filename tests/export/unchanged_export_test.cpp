// A product holding everything the listing rules look at (a long title with an absolute word,
// contacts and an image map in its descriptions, SKU totals that contradict the item) exported
// with none of those rules on, beside a word list: the file is exactly what the export wrote
// before the rules existed.
#include <gtest/gtest.h>

#include "export_doubles.h"
#include "support/export_products.h"

namespace qm {
namespace {

test::ProductColumns untouchedProduct(const std::string& groupKey) {
  return {{"宝贝名称", "全网最佳 夏季新款韩版宽松显瘦纯棉短袖T恤女装上衣 学生百搭休闲 加大码"},
          {"宝贝类目", "50000671"},
          {"省", "广东"},
          {"城市", "广州"},
          {"宝贝价格", "50.00"},
          {"宝贝数量", "99"},
          {"宝贝描述",
           "<p>顶级面料 QQ:12345678 微信 shop_abc 电话13800138000</p>"
           "<img usemap=\"#m\" src=\"d.jpg\"><map name=\"m\"><area href=\"http://other.example/\"></map>"},
          {"宝贝链接", "2002"},
          {"分类", groupKey},
          {"销售属性组合", "10.000000:3::1627207:28320;;12.000000:4::1627207:3232483;;"},
          {"wireless_desc", "<wapDesc>VX: abc_123 唯一</wapDesc>"},
          {"sell_point", "第一 好货"}};
}

struct Golden {
  const char* settings;
  const char* expectedFile;
};

class UnchangedExport : public ::testing::TestWithParam<Golden> {};

TEST_P(UnchangedExport, NoListingRuleChangesAByte) {
  test::ExportRunFixture f;
  f.useSettings(GetParam().settings);
  test::writeFile(f.run.state.paths.runDirectory + "BannedWords.txt", "最佳\n顶级=优质\n");
  ASSERT_FALSE(test::storeRow(f.run.state.productStore, untouchedProduct("默认分组")).empty());
  f.checkAllOf("默认分组");

  f.exportTo(f.run.dir.file("goods.csv"));

  const std::string expected = test::readFile(std::string(QUILLMARK_EXPORT_FIXTURES) + "/" + GetParam().expectedFile);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(test::readFile(f.run.dir.file("goods.csv")), expected);
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, UnchangedExport,
                         ::testing::Values(Golden{"OutTb5=真\r\n", "listing_untouched_layout5.csv"},
                                           Golden{"OutTb5=假\r\n", "listing_untouched_older.csv"}));

}  // namespace
}  // namespace qm
