#pragma once
// Decimal numbers held exactly, as whole numbers of millionths, for prices and the bounds of
// price ranges: no binary fraction ever rounds a price.
#include <string>
#include <string_view>

namespace qm {

__extension__ typedef __int128 Millionths;
inline constexpr int kDecimalScaleDigits = 6;

constexpr Millionths power10(int exponent) {
  Millionths value = 1;
  while (exponent-- > 0) value *= 10;
  return value;
}

// The number a text begins with (blanks, a sign, digits, a point and more digits), 0 when none;
// digits past the sixth decimal are dropped, magnitudes are held below 10^12.
Millionths leadingDecimal(std::string_view text);

// `value` (scaled by 10^scale) rounded half away from zero to `decimals` and written out with
// exactly that many decimals.
std::string roundedDecimalText(Millionths value, int scale, int decimals);

}  // namespace qm
