#include "productlist/advanced_check.h"

#include <algorithm>

#include "textutil/text_parts.h"

namespace qm {
namespace {

constexpr long long kRowNumberLimit = 1LL << 40;  // far beyond any list, far from overflow

Message listHint(std::string text) { return Message{std::move(text), "提示", MessageIcon::Information}; }

// The whole number the text begins with (after blanks), else 0.
long long rowNumber(const std::string& text) { return std::clamp(leadingNumber(text), -kRowNumberLimit, kRowNumberLimit); }

}  // namespace

bool advancedCheck(ProductList& list, Desktop& desktop, const std::string& startText, const std::string& endText) {
  if (startText.empty()) {
    desktop.showMessage(listHint("请选输入开始项!"));
    return false;
  }
  if (endText.empty()) {
    desktop.showMessage(listHint("请先输入结束项!"));
    return false;
  }
  const long long start = rowNumber(startText);
  const long long end = rowNumber(endText);
  if (start >= end) {
    desktop.showMessage(listHint("结束项不能小于或者等于开始项"));
    return false;
  }
  list.checkOnly(start - 1, end - 1);
  return true;
}

}  // namespace qm
