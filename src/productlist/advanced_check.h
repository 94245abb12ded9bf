#pragma once
// "高级勾选": checks a range of rows typed by the user, counting from 1.
#include <string>

#include "base/desktop.h"
#include "productlist/product_list.h"

namespace qm {

// Checks exactly rows start..end when start < end and closes (true); otherwise says why and the
// window stays open (false). Text that is no number counts as 0; rows that do not exist are
// skipped.
[[nodiscard]] bool advancedCheck(ProductList& list, Desktop& desktop, const std::string& startText, const std::string& endText);

}  // namespace qm
