#pragma once
// Whole rows of 商品数据 for the export's tests, and the two products the expected data files in
// tests/export/fixtures/ were written for.
#include <map>
#include <string>
#include <vector>

#include "product/product_store.h"

namespace qm::test {

// A row by column name; columns left out stay null.
using ProductColumns = std::map<std::string, std::string>;

// Stores the row and returns its number as text; empty when the database refused it.
inline std::string storeRow(ProductStore& store, const ProductColumns& columns) {
  std::string names, marks;
  SqlValues values;
  for (const auto& [name, value] : columns) {
    names += (names.empty() ? "\"" : ",\"") + name + "\"";
    marks += marks.empty() ? "?" : ",?";
    values.emplace_back(value);
  }
  if (!store.write("INSERT INTO \"商品数据\" (" + names + ") VALUES (" + marks + ")", values).empty()) return {};
  ProductCursor last = store.query("SELECT max(\"编号\") FROM \"商品数据\"");
  return last.field(0);
}

inline constexpr const char* kMainPicture1 = "0123456789abcdef0123456789abcdef";
inline constexpr const char* kMainPicture2 = "fedcba9876543210fedcba9876543210";
inline constexpr const char* kSalesPicture = "00112233445566778899aabbccddeeff";

// A product with a bit of everything: a title with a quote and a character GBK cannot hold, a
// description with a TAB, quotes, a line break and a link, a selling point with a line break and a
// TAB, two main pictures and one sales-property picture.
inline ProductColumns richProduct(const std::string& groupKey) {
  return {{"宝贝名称", "连衣裙 \"新款\" \U0001F600"},
          {"宝贝类目", "50010850"},
          {"新旧程度", "0"},
          {"省", "杭州"},
          {"城市", "浙江"},
          {"出售方式", "A-1"},
          {"宝贝价格", "99.00"},
          {"加价幅度", "5"},
          {"宝贝数量", "10"},
          {"运费承担", "2"},
          {"平邮", ""},
          {"快递", "10.00"},
          {"宝贝描述", "<p>好\"看\"\t的</p>\r\n<a href=\"x\"><img src=\"y\"></a>"},
          {"宝贝图片", std::string(kMainPicture1) + "|" + kMainPicture2 + "|" + kSalesPicture + ":1:0:1627207:28320|"},
          {"宝贝属性", "20000:1;1627207:28320;"},
          {"属性文本", "20000<:FG:>品牌\"X\""},
          {"宝贝链接", "1001"},
          {"分类", groupKey},
          {"销售属性组合", "99.000000:10::1627207:28320;;"},
          {"销售属性别名", "1627207:28320:红色"},
          {"food_security", "prd_license_no:QS1;design_code:;"},
          {"wireless_desc", "<wapDesc>\"手机\"</wapDesc>"},
          {"sell_point", "卖点\r\n第二行\t尾"}};
}

// A product with a title and a price only, and no pictures.
inline ProductColumns plainProduct(const std::string& groupKey) {
  return {{"宝贝名称", "B"}, {"宝贝价格", "5"}, {"分类", groupKey}};
}

// The names of the rich product's picture files.
inline std::vector<std::string> richProductPictureFiles() {
  return {std::string(kMainPicture1) + ".tbi", std::string(kMainPicture2) + ".tbi", std::string(kSalesPicture) + ".tbi"};
}

}  // namespace qm::test
