/*
 * Turns an item answer already read into an XmlDoc into plain texts: trimmed fields, picture
 * addresses, SKU lines, fees and codes. The functions that walk repeated elements need a mutable
 * document and hand the caller's StopCheck to the walk; the rest only read the document or work on
 * strings. SKU prices pass through a decimal normaliser, and the SKU texts are gathered in answer
 * order and then reversed. No state is kept between calls.
 */
#include "acquisition/item_answer_fields.h"

#include <algorithm>

#include "textutil/md5.h"
#include "textutil/text_parts.h"

namespace qm {
namespace {

// Compares text, not value: "0" or "0.0" counts as a real fee.
bool emptyOrZero(const std::string& fee) { return fee.empty() || fee == "0.00"; }

// An element's text below `node` without the blanks a pretty-printed answer puts around it.
std::string fieldBelow(const XmlDoc& doc, int node, const char* name) {
  return std::string(trimmed(doc.textViewBelow(node, name)));
}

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
    // Each end offset is also the start of the next entry. After adding "a;" and "bc;" the offsets
    // are 2 and 5, so the result is "bc;a;".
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

// A repeated element's whole path, as a walk that takes its elements needs it.
std::string itemListPath(std::string_view tail) { return std::string(kItemElementPath).append("/").append(tail); }

}  // namespace

std::string itemField(const XmlDoc& doc, std::string_view path) { return std::string(trimmed(itemFieldView(doc, path))); }

// Fills a missing post or express fee from the other one, or from ems when that is given. Post "",
// express "8.00", ems "20.00" gives post "8.00"; with both empty, both become "20.00". Without ems
// only a "0.00" is replaced, and an empty fee stays empty.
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

// Any other state, an empty one included, gives "3".
std::string stuffStatusCode(const std::string& state) {
  if (state == "new") return "0";
  if (state == "unused") return "1";
  return "3";
}

std::vector<std::string> takeMainPictures(XmlDoc& doc, const StopCheck& stop) {
  std::vector<std::string> addresses;
  const int item = doc.indexAtPath(kItemElementPath);
  if (doc.indexBelow(item, "item_imgs") == -1) {
    // Without its picture list an answer still names its main picture.
    std::string mainPicture = itemField(doc, "pic_url");
    if (!mainPicture.empty()) addresses.push_back(std::move(mainPicture));
    return addresses;
  }
  doc.takeEachAtPath(itemListPath("item_imgs/item_img"), [&](int picture) {
    // A picture without a url element adds no address.
    if (doc.indexBelow(picture, "url") == -1) return false;
    addresses.push_back(fieldBelow(doc, picture, "url"));
    return true;
  }, stop);
  return addresses;
}

std::vector<PropertyPicture> takePropertyPictures(XmlDoc& doc, const StopCheck& stop) {
  std::vector<PropertyPicture> pictures;
  doc.takeEachAtPath(itemListPath("prop_imgs/prop_img"), [&](int picture) {
    pictures.push_back({fieldBelow(doc, picture, "url"), fieldBelow(doc, picture, "properties")});
    return true;
  }, stop);
  return pictures;
}

SkuTexts takeSkus(XmlDoc& doc, const StopCheck& stop) {
  LastFirstList skus, names;
  std::string entry;
  std::vector<std::string> unreadable;
  doc.takeEachAtPath(itemListPath("skus/sku"), [&](int sku) {
    const std::string answered = fieldBelow(doc, sku, "price");
    const std::string price = skuPrice(answered);
    // The SKU keeps its entry with an empty price, so both texts still hold the same SKUs in the
    // same order; the answered price is reported separately, in answer order.
    if (price.empty()) unreadable.push_back(answered);
    entry.assign(price).append(":").append(fieldBelow(doc, sku, "quantity")).append(":");
    entry.append(fieldBelow(doc, sku, "outer_id")).append(":").append(fieldBelow(doc, sku, "properties")).append(";;");
    skus.add(entry);
    names.add(fieldBelow(doc, sku, "properties_name").append(";"));
    return true;
  }, stop);
  return {skus.lastFirst(), names.lastFirst(), std::move(unreadable)};
}

std::string skuPrice(std::string_view price) {
  constexpr std::size_t kDecimals = 6;
  const std::size_t point = price.find('.');
  const std::string_view whole = price.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : price.substr(point + 1);
  const auto digits = [](std::string_view text) { return text.find_first_not_of("0123456789") == std::string_view::npos; };
  // Rejects "", ".5", "12.", "-1" and "1.2.3"; the empty result tells the caller the price could
  // not be read.
  if (whole.empty() || !digits(whole) || !digits(fraction) || (point != std::string_view::npos && fraction.empty()))
    return {};
  // Digit by digit, so no price is ever off by a binary fraction; a seventh decimal rounds half up.
  std::string number = std::string(whole) + std::string(fraction.substr(0, kDecimals));
  // Pads to exactly six decimals, so the point can be placed by counting from the end: "12.5"
  // becomes "12500000", then "12.500000".
  number.append(kDecimals - std::min(kDecimals, fraction.size()), '0');
  if (fraction.size() > kDecimals && fraction[kDecimals] >= '5') {
    std::size_t at = number.size();
    while (at > 0 && number[at - 1] == '9') number[--at] = '0';
    // The carry ran through all the digits: "9.9999995" turns "9999999" into "0000000", and the
    // leading 1 makes it "10.000000".
    if (at == 0) number.insert(number.begin(), '1');
    else ++number[at - 1];
  }
  number.insert(number.size() - kDecimals, ".");
  return number;
}

std::string propertiesFromNames(std::string_view propertyNames) {
  std::string properties;
  for (std::string_view entry : splitParts(propertyNames, ';')) {
    // "pid:vid:name:value" gives "pid:vid".
    const std::size_t first = entry.find(':');
    const std::size_t second = first == std::string_view::npos ? first : entry.find(':', first + 1);
    // An entry with fewer than two colons is skipped, so "1:2:Color:Red;3:4" gives just "1:2".
    if (second == std::string_view::npos) continue;
    properties.append(entry.substr(0, second)).append(";");
  }
  if (!properties.empty()) properties.pop_back();  // the caller closes the text with ";" as for props
  return properties;
}

std::string foodSecurityText(const XmlDoc& doc) {
  static constexpr const char* kElements[] = {
      "prd_license_no", "design_code",  "factory", "factory_site",       "contact",
      "mix",            "plan_storage", "period",  "food_additive",      "supplier",
      "product_date_start", "product_date_end", "stock_date_start", "stock_date_end"};
  const int food = doc.indexBelow(doc.indexAtPath(kItemElementPath), "food_security");
  std::string text;
  // A name is written even when its value is empty, so the text has the same fields in the same
  // order for any item.
  for (const char* name : kElements) text.append(name).append(":").append(trimmed(doc.textViewBelow(food, name))).append(";");
  return text;
}

}  // namespace qm
