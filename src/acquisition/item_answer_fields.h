#pragma once
// The parts of an item-data answer that need more than reading one path: postage, the item's
// state, the repeated elements (each taken and deleted in turn), the food-safety text and the
// folder name made from the title.
#include <string>
#include <string_view>
#include <vector>

#include "acquisition/item_media.h"
#include "base/folder_name.h"
#include "base/stop_check.h"
#include "textutil/xml_doc.h"

namespace qm {

// The element every field of an item is read below.
inline constexpr std::string_view kItemElementPath = "item_get_response/item";

// The item's field `path` (below the item element) as answered, valid until the document changes.
// Reading below the element spares a whole path per field.
inline std::string_view itemFieldView(const XmlDoc& doc, std::string_view path) {
  return doc.textViewBelow(doc.indexAtPath(kItemElementPath), path);
}
// The same without the blanks a pretty-printed answer puts around it, as the record keeps it.
std::string itemField(const XmlDoc& doc, std::string_view path);

// The postage fees as the buyer pays them: where the answer leaves the surface-mail or express fee
// empty or "0.00", it is filled from the other or from the EMS fee.
struct Fees {
  std::string post, express, ems;
};
Fees applyFeeRules(Fees fees);

// "new" gives "0", "unused" "1", anything else "3".
std::string stuffStatusCode(const std::string& state);

// The walks below take time linear in the answer. Each asks `stop` between elements and, once it
// gives true, returns what it read so far; the caller decides what a stopped item is worth.

// The main picture addresses in answer order, up to the first item_img without a url; the
// item_img elements read are deleted on the way.
std::vector<std::string> takeMainPictures(XmlDoc& doc, const StopCheck& stop = {});
// The sales-property pictures in answer order; the prop_img elements are deleted on the way.
std::vector<PropertyPicture> takePropertyPictures(XmlDoc& doc, const StopCheck& stop = {});

// The SKU list (last SKU first, each entry ending ";;") and the SKUs' property names (last first,
// each followed by ";"); the sku elements are deleted on the way.
struct SkuTexts {
  std::string skus;
  std::string propertyNames;
  std::vector<std::string> unreadablePrices;  // price texts no number could be read from, as answered
};
SkuTexts takeSkus(XmlDoc& doc, const StopCheck& stop = {});

// A SKU's price as the record keeps it: the number with six decimals ("96.00" gives "96.000000",
// "5" gives "5.000000"); empty when the text is no plain decimal number.
std::string skuPrice(std::string_view price);

// The "pid:vid" pairs of a props_name text ("pid:vid:name:value;…"), joined by ";": the item's
// properties when the answer gives only their names.
std::string propertiesFromNames(std::string_view propertyNames);

// The fourteen food-safety elements as "name:value;" in their fixed order, empty values included.
std::string foodSecurityText(const XmlDoc& doc);

}  // namespace qm
