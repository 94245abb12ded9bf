/*
 * Reads decimal texts into integers scaled by 10^8 and writes scaled integers back as rounded
 * text. readDecimal does the scanning and reports how far it got and whether the number fits;
 * leadingDecimal takes its value as it is, while exactDecimal also insists that nothing but blanks
 * follows. isPriceText builds on exactDecimal.
 */
#include "textutil/decimal.h"

namespace qm {
namespace {

// 10^26 - 1, that is eighteen nines before the point and eight after it.
constexpr ScaledDecimal kLargestFitting = power10(kDecimalWholeDigits + kDecimalScaleDigits) - 1;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Whether a comma at `at` separates thousands: three digits follow it, and no fourth.
bool isThousandsComma(std::string_view text, std::size_t at, int digitsBefore) {
  if (digitsBefore == 0 || at + 3 >= text.size() || text[at] != ',') return false;
  for (std::size_t i = at + 1; i <= at + 3; ++i)
    if (!isDigit(text[i])) return false;
  return at + 4 >= text.size() || !isDigit(text[at + 4]);
}

}  // namespace

DecimalReading readDecimal(std::string_view text) {
  DecimalReading reading;
  std::size_t at = 0;
  while (at < text.size() && isBlank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  ScaledDecimal whole = 0;
  int wholeDigits = 0, groupDigits = 0;
  bool grouped = false;
  for (; at < text.size(); ++at) {
    // The first group may have one to three digits, later ones exactly three. "1,234,567" is read
    // whole, but "1234,567" stops at the comma and gives 1234.
    if (text[at] == ',' && (grouped ? groupDigits == 3 : groupDigits <= 3) && isThousandsComma(text, at, groupDigits)) {
      grouped = true;
      groupDigits = 0;
      continue;
    }
    if (!isDigit(text[at])) break;
    reading.digits = true;
    ++groupDigits;
    // Leading zeros count as digits read but not towards the limit of eighteen.
    if (whole == 0 && text[at] == '0') continue;
    // Digits past the limit are still consumed, so `used` covers the whole number even when it
    // does not fit.
    if (++wholeDigits > kDecimalWholeDigits) reading.fits = false;
    else whole = whole * 10 + (text[at] - '0');
  }
  ScaledDecimal fraction = 0;
  int fractionDigits = 0;
  // A point needs a digit on at least one side: "5." and ".5" are numbers, "." is not.
  if (at < text.size() && text[at] == '.' && (reading.digits || (at + 1 < text.size() && isDigit(text[at + 1])))) {
    for (++at; at < text.size() && isDigit(text[at]); ++at) {
      reading.digits = true;
      if (fractionDigits == kDecimalScaleDigits) {
        if (text[at] != '0') reading.fits = false;  // trailing zeros change nothing
        continue;
      }
      fraction = fraction * 10 + (text[at] - '0');
      ++fractionDigits;
    }
  }
  if (!reading.digits) return {};
  reading.used = at;
  // Both parts are brought to the same scale. "1.5" gives 1 * 10^8 + 5 * 10^7 = 150000000.
  reading.value = whole * power10(kDecimalScaleDigits) + fraction * power10(kDecimalScaleDigits - fractionDigits);
  if (!reading.fits) reading.value = kLargestFitting;
  if (negative) reading.value = -reading.value;
  return reading;
}

ScaledDecimal leadingDecimal(std::string_view text) { return readDecimal(text).value; }

std::optional<ScaledDecimal> exactDecimal(std::string_view text) {
  const DecimalReading reading = readDecimal(text);
  if (!reading.digits || !reading.fits) return std::nullopt;
  for (std::size_t at = reading.used; at < text.size(); ++at)
    if (!isBlank(text[at])) return std::nullopt;
  return reading.value;
}

bool isPriceText(std::string_view text) {
  if (text.find_first_not_of(" \t") == std::string_view::npos) return true;
  const std::optional<ScaledDecimal> value = exactDecimal(text);
  // The search for a minus sign turns away "-0", whose value passes the test against zero.
  return value && *value >= 0 && text.find('-') == std::string_view::npos;
}

std::string roundedDecimalText(ScaledDecimal value, int scale, int decimals) {
  const bool negative = value < 0;
  const ScaledDecimal magnitude = negative ? -value : value;
  // `decimals` must not exceed `scale`: power10 gives 1 for a negative exponent, and the point
  // would then land in the wrong place.
  const ScaledDecimal divisor = power10(scale - decimals);
  ScaledDecimal units = magnitude / divisor;
  // Works on the magnitude, so halves move away from zero for both signs. 12345 at scale 3 with 2
  // decimals gives 1234 remainder 5, hence 1235 and "12.35".
  if ((magnitude % divisor) * 2 >= divisor) ++units;
  // Digits from the last, at least one before the point.
  std::string reversed;
  // The size test pads small numbers with zeros: 5 units with 2 decimals become "0.05".
  for (ScaledDecimal rest = units; rest > 0 || reversed.size() <= static_cast<std::size_t>(decimals); rest /= 10) {
    if (decimals > 0 && reversed.size() == static_cast<std::size_t>(decimals)) reversed += '.';
    reversed += static_cast<char>('0' + static_cast<int>(rest % 10));
  }
  const std::string digits(reversed.rbegin(), reversed.rend());
  // A negative value that rounds to zero loses its sign: -4 at scale 3 with 2 decimals gives
  // "0.00".
  return (negative && units > 0 ? "-" : "") + digits;
}

}  // namespace qm
