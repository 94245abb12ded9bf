#include "product/sku_table.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(SkuTable, EachSkuIsARowWithItsValuesNamedByTheAliases) {
  const std::string skus = "12.500000:3:A-1:1627207:28320;20509:28314;;9.000000:0::1627207:28341;;";
  const std::string aliases = "1627207:28320:浅蓝;20509:28314:S;";
  EXPECT_EQ(skuRows(skus, aliases), (std::vector<SkuRow>{{"浅蓝 / S", "12.500000", "3", "A-1"},
                                                         {"1627207:28341", "9.000000", "0", ""}}));
  EXPECT_TRUE(skuRows("", aliases).empty());
  EXPECT_EQ(skuRows("7", ""), (std::vector<SkuRow>{{"", "7", "", ""}}));  // cut short: what is there
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// A value is named by the seller's alias, then the service's name, then a typed value; its code
// shows only where nothing names it.
TEST(SkuTable, PropertiesAreNamedByWhatTheProductKeeps) {
  const PropertyNaming naming("1627207:28320:奶白色;", "1627207:28320:颜色分类:白色;1627207:28341:颜色分类:黑色;20509:28314:尺码:XL;",
                              "20000,13021751<:FG:>莉莎雅,");
  const struct {
    const char* code;
    const char* named;
  } cases[] = {
      {"1627207:28320", "颜色分类:奶白色"}, {"1627207:28341", "颜色分类:黑色"}, {"20509:28314", "尺码:XL"},
      {"20000:29534", "莉莎雅"},           {"13021751:1", "13021751:1"},     {"122216:3", "122216:3"},
  };
  for (const auto& c : cases) EXPECT_EQ(naming.name(c.code), c.named) << c.code;
  EXPECT_EQ(naming.names("1627207:28341;20509:28314;", " / "), "颜色分类:黑色 / 尺码:XL");
  EXPECT_EQ(namedSkuRows("59.000000:5::1627207:28341;20509:28314;;", naming),
            (std::vector<SkuRow>{{"颜色分类:黑色 / 尺码:XL", "59.000000", "5", ""}}));
  EXPECT_EQ(distinctPropertyNames("1:2:a:b;1:2:a:b;3;3:4:c:d;"), "1:2:a:b;3:4:c:d;");
}

}  // namespace
}  // namespace qm
