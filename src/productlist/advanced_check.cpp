#include "productlist/advanced_check.h"

#include <algorithm>
#include <charconv>

namespace qm {
namespace {

constexpr long long kRowNumberLimit = 1LL << 40;  // far beyond any list, far from overflow

Message listHint(std::string text) { return Message{std::move(text), "提示", MessageIcon::Information}; }

// The whole number the text begins with (after blanks), else 0.
long long leadingNumber(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return 0;
  long long value = 0;
  const char* begin = text.data() + first;
  if (*begin == '+') ++begin;
  std::from_chars(begin, text.data() + text.size(), value);
  return std::clamp(value, -kRowNumberLimit, kRowNumberLimit);
}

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
  const long long start = leadingNumber(startText);
  const long long end = leadingNumber(endText);
  if (start >= end) {
    desktop.showMessage(listHint("结束项不能小于或者等于开始项"));
    return false;
  }
  list.checkOnly(start - 1, end - 1);
  return true;
}

}  // namespace qm
