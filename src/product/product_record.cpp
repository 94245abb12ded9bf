/*
 * Fills a product's fixed slots and its missing postage fees, and words the freight payer's code
 * for display.
 */
#include "product/product_record.h"

#include <utility>

namespace qm {

void ProductRecord::fillDefaults() {
  static const std::pair<Slot, const char*> fixedValues[] = {
      {Slot::seller_cids, "0"},
      {Slot::item_type, ""},
      {Slot::auction_increment, "0"},
      {Slot::valid_thru, "7"},
      {Slot::reserved_16, "0"},
      {Slot::reserved_17, "1"},
      {Slot::reserved_18, "0"},
      {Slot::reserved_19, "0"},
      {Slot::reserved_20, "0"},
      {Slot::reserved_21, "0"},
      {Slot::reserved_22, "0"},
      {Slot::list_time, "1980-1-1  0:00:00"},
      {Slot::reserved_29, "0"},
      {Slot::reserved_30, "0"},
      {Slot::reserved_31, "0"},
      {Slot::reserved_32, "0"},
      {Slot::reserved_34, "200"},
      {Slot::reserved_35, ""},
  };
  // Earlier contents are lost, so a value meant to last in one of these slots must be set after
  // this call.
  for (const auto& [slot, value] : fixedValues) (*this)[slot] = value;
  // Fees already present survive: "10" stays "10", an empty one becomes "0".
  for (Slot fee : {Slot::post_fee, Slot::express_fee, Slot::ems_fee})
    if ((*this)[fee].empty()) (*this)[fee] = "0";
}

std::string freightPayerText(const std::string& code) {
  if (code == kSellerPaysFreight) return "卖家承担运费";
  if (code == kBuyerPaysFreight) return "买家承担运费";
  // An unknown or empty code comes back unchanged.
  return code;
}

}  // namespace qm
