#pragma once
// The database's val(): the number a text begins with, read the way Access reads it.
#include <string_view>

namespace qm {

// Blanks, tabs and line feeds are skipped wherever they stand; reading stops at the first
// character that cannot continue the number. "&H" and "&O" start hexadecimal and octal whole
// numbers (16-bit when they fit, else 32-bit, both signed). A text without a number gives 0.
double accessVal(std::string_view text);

}  // namespace qm
