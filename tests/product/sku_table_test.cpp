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
