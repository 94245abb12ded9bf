#include "acquisition/item_answer_fields.h"

#include "textutil/md5.h"

namespace qm {
namespace {

constexpr const char* kItem = "item_get_response/item/";

std::string itemPath(const char* tail) { return std::string(kItem) + tail; }

bool emptyOrZero(const std::string& fee) { return fee.empty() || fee == "0.00"; }

// Reads the first of a repeated element through `read`, deletes it, and repeats while `probe`
// finds one. A delete that fails ends the walk rather than reading the same element again.
template <typename Read>
void takeEach(XmlDoc& doc, const std::string& probe, const std::string& element, Read read) {
  while (doc.indexAtPath(probe) != -1) {
    read();
    if (doc.deleteNode(doc.indexAtPath(element)) < 0) break;
  }
}

}  // namespace

Fees applyFeeRules(Fees fees) {
  std::string& p = fees.post;
  std::string& e = fees.express;
  const std::string& m = fees.ems;
  if (!emptyOrZero(p) && !emptyOrZero(e)) return fees;
  if (!m.empty()) {
    if (emptyOrZero(p)) p = !e.empty() ? e : m;
    if (emptyOrZero(e)) e = !p.empty() ? p : m;
  }
  if (!p.empty() && e == "0.00") e = p;
  if (!e.empty() && p == "0.00") p = e;
  return fees;
}

std::string stuffStatusCode(const std::string& state) {
  if (state == "new") return "0";
  if (state == "unused") return "1";
  return "3";
}

std::vector<std::string> takeMainPictures(XmlDoc& doc) {
  const std::string url = itemPath("item_imgs/item_img/url");
  std::vector<std::string> addresses;
  takeEach(doc, url, itemPath("item_imgs/item_img"), [&] { addresses.push_back(doc.textAtPath(url)); });
  return addresses;
}

std::vector<PropertyPicture> takePropertyPictures(XmlDoc& doc) {
  const std::string element = itemPath("prop_imgs/prop_img");
  std::vector<PropertyPicture> pictures;
  takeEach(doc, element, element, [&] {
    pictures.push_back({doc.textAtPath(element + "/url"), doc.textAtPath(element + "/properties")});
  });
  return pictures;
}

SkuTexts takeSkus(XmlDoc& doc) {
  const std::string sku = itemPath("skus/sku");
  SkuTexts texts;
  takeEach(doc, sku, sku, [&] {
    texts.skus = doc.textAtPath(sku + "/price") + "0000:" + doc.textAtPath(sku + "/quantity") + ":" +
                 doc.textAtPath(sku + "/outer_id") + ":" + doc.textAtPath(sku + "/properties") + ";;" + texts.skus;
    texts.propertyNames = doc.textAtPath(sku + "/properties_name") + ";" + texts.propertyNames;
  });
  return texts;
}

std::string foodSecurityText(const XmlDoc& doc) {
  static constexpr const char* kElements[] = {
      "prd_license_no", "design_code",  "factory", "factory_site",       "contact",
      "mix",            "plan_storage", "period",  "food_additive",      "supplier",
      "product_date_start", "product_date_end", "stock_date_start", "stock_date_end"};
  std::string text;
  for (const char* name : kElements)
    text += std::string(name) + ":" + doc.textAtPath(itemPath("food_security/") + name) + ";";
  return text;
}

std::string productFolderName(const std::string& title, bool titleMd5) {
  static constexpr std::string_view kRemoved = "\\/:*?<>|\". &;";
  std::string name;
  for (char c : title)
    if (kRemoved.find(c) == std::string_view::npos) name += c;
  return titleMd5 ? md5Hex(name).substr(8, 16) : name;
}

}  // namespace qm
