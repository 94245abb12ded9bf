#pragma once
// One product in memory: 42 text slots in the fixed order shared by the item fetch, the database
// row and the export file. An empty text means the value is absent.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace qm {

enum class Slot : std::size_t {
  title = 0,
  item_id = 1,
  cid = 2,
  seller_cids = 3,
  stuff_status = 4,
  location_city = 5,
  location_state = 6,
  item_type = 7,
  price = 8,
  auction_increment = 9,
  num = 10,
  valid_thru = 11,
  freight_payer = 12,
  post_fee = 13,
  ems_fee = 14,
  express_fee = 15,
  reserved_16 = 16,
  reserved_17 = 17,
  reserved_18 = 18,
  reserved_19 = 19,
  reserved_20 = 20,
  reserved_21 = 21,
  reserved_22 = 22,
  list_time = 23,
  reserved_24 = 24,
  desc = 25,
  picture = 26,
  props = 27,
  input_text = 28,
  reserved_29 = 29,
  reserved_30 = 30,
  reserved_31 = 31,
  reserved_32 = 32,
  reserved_33 = 33,
  reserved_34 = 34,
  reserved_35 = 35,
  skus = 36,
  property_alias = 37,
  outer_id = 38,
  food_security = 39,
  wireless_desc = 40,
  sell_point = 41,
  // The names of the product's property values as the service gave them ("pid:vid:name:value;"),
  // kept for showing the product; the assistant's file has no column for them.
  property_names = 42,
};

// The stored freight_payer codes: "2" the seller pays the postage, "1" the buyer does.
inline constexpr const char* kSellerPaysFreight = "2";
inline constexpr const char* kBuyerPaysFreight = "1";
// "卖家承担运费" / "买家承担运费"; another code as it is.
std::string freightPayerText(const std::string& code);

class ProductRecord {
 public:
  static constexpr std::size_t kSlotCount = 43;

  // Copies are deep: std::string owns its text, so a copy never shares text with its source.
  std::string& operator[](Slot slot) { return slots_[static_cast<std::size_t>(slot)]; }
  const std::string& operator[](Slot slot) const { return slots_[static_cast<std::size_t>(slot)]; }
  std::string& at(std::size_t index) { return slots_.at(index); }
  const std::string& at(std::size_t index) const { return slots_.at(index); }

  // Sets the fixed slots (3, 7, 9, 11, 16-23, 29-32, 34, 35), overwriting them, then gives each of
  // the empty postage fees ("平邮", "快递", "EMS") the value "0". Slots 24 and 33 stay as they are.
  void fillDefaults();

  bool operator==(const ProductRecord&) const = default;

 private:
  std::array<std::string, kSlotCount> slots_;
};

// What parts `input_text` (属性文本): the ids of the typed properties before it, their values after.
inline constexpr std::string_view kInputTextSeparator = "<:FG:>";

}  // namespace qm
