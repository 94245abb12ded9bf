#include "acquisition/item_answer_fields.h"

#include "textutil/md5.h"

namespace qm {
namespace {

constexpr const char* kItem = "item_get_response/item/";

std::string itemPath(const char* tail) { return std::string(kItem) + tail; }

bool emptyOrZero(const std::string& fee) { return fee.empty() || fee == "0.00"; }

// Entries added in answer order and handed out last first: putting each new entry in front would
// copy the whole text once per entry.
class LastFirstList {
 public:
  void add(std::string_view entry) {
    text_.append(entry);
    ends_.push_back(text_.size());
  }
  std::string lastFirst() const {
    std::string reversed;
    reversed.reserve(text_.size());
    for (std::size_t i = ends_.size(); i-- > 0;) {
      const std::size_t start = i == 0 ? 0 : ends_[i - 1];
      reversed.append(text_, start, ends_[i] - start);
    }
    return reversed;
  }

 private:
  std::string text_;
  std::vector<std::size_t> ends_;
};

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

std::vector<std::string> takeMainPictures(XmlDoc& doc, const StopCheck& stop) {
  std::vector<std::string> addresses;
  doc.takeEachAtPath(itemPath("item_imgs/item_img"), [&](int picture) {
    if (doc.indexBelow(picture, "url") == -1) return false;
    addresses.push_back(doc.textBelow(picture, "url"));
    return true;
  }, stop);
  return addresses;
}

std::vector<PropertyPicture> takePropertyPictures(XmlDoc& doc, const StopCheck& stop) {
  std::vector<PropertyPicture> pictures;
  doc.takeEachAtPath(itemPath("prop_imgs/prop_img"), [&](int picture) {
    pictures.push_back({doc.textBelow(picture, "url"), doc.textBelow(picture, "properties")});
    return true;
  }, stop);
  return pictures;
}

SkuTexts takeSkus(XmlDoc& doc, const StopCheck& stop) {
  LastFirstList skus, names;
  std::string entry;
  doc.takeEachAtPath(itemPath("skus/sku"), [&](int sku) {
    entry.assign(doc.textBelow(sku, "price")).append("0000:").append(doc.textBelow(sku, "quantity")).append(":");
    entry.append(doc.textBelow(sku, "outer_id")).append(":").append(doc.textBelow(sku, "properties")).append(";;");
    skus.add(entry);
    names.add(doc.textBelow(sku, "properties_name").append(";"));
    return true;
  }, stop);
  return {skus.lastFirst(), names.lastFirst()};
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
