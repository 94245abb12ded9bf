#include "product/product_record.h"

namespace qm {

void ProductRecord::fillDefaults() {
  slots_[3] = "0";
  slots_[7].clear();
  slots_[9] = "0";
  slots_[11] = "7";
  static const char* const reserved16to22[] = {"0", "1", "0", "0", "0", "0", "0"};
  for (std::size_t i = 0; i < 7; ++i) slots_[16 + i] = reserved16to22[i];
  slots_[23] = "1980-1-1  0:00:00";
  for (std::size_t i = 29; i <= 32; ++i) slots_[i] = "0";
  slots_[34] = "200";
  slots_[35].clear();
  for (Slot fee : {Slot::post_fee, Slot::express_fee, Slot::ems_fee})
    if ((*this)[fee].empty()) (*this)[fee] = "0";
}

}  // namespace qm
