#pragma once
// Decimal numbers held exactly, as whole numbers of 10^-8, for prices and the bounds of price
// ranges: no binary fraction ever rounds a price, and no digit is dropped without a word.
#include <optional>
#include <string>
#include <string_view>

namespace qm {

__extension__ typedef __int128 ScaledDecimal;
inline constexpr int kDecimalScaleDigits = 8;
inline constexpr int kDecimalWholeDigits = 18;

constexpr ScaledDecimal power10(int exponent) {
  ScaledDecimal value = 1;
  while (exponent-- > 0) value *= 10;
  return value;
}

// A decimal number as a text gives it: blanks, a sign, whole digits (in groups of three between
// thousands commas, "1,234.5"), a point and decimals; a point with nothing after it ("5.") too.
struct DecimalReading {
  ScaledDecimal value = 0;
  bool digits = false;    // any digit was read
  bool fits = true;       // at most kDecimalWholeDigits whole digits and kDecimalScaleDigits decimals
  std::size_t used = 0;   // bytes of the text the number and the blanks before it take
};
DecimalReading readDecimal(std::string_view text);

// The number a text begins with, 0 when none. Only for texts whose numbers fit: one that does
// not is held at the largest magnitude that does.
ScaledDecimal leadingDecimal(std::string_view text);

// The number when the whole text is one (blanks around it allowed) and it fits; else nothing.
std::optional<ScaledDecimal> exactDecimal(std::string_view text);

// A price as stored or as a data file gives it: empty, or a number that is not negative
// (exactDecimal). The export writes stored prices such as " 12", "5." and "1,234.00" as they are.
bool isPriceText(std::string_view text);

// `value` (scaled by 10^scale) rounded half away from zero to `decimals` and written out with
// exactly that many decimals.
std::string roundedDecimalText(ScaledDecimal value, int scale, int decimals);

}  // namespace qm
