#include "textutil/decimal.h"

namespace qm {
namespace {

constexpr int kWholeDigits = 12;  // larger magnitudes are held at 10^12 - 1

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Millionths leadingDecimal(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  Millionths whole = 0;
  int wholeDigits = 0;
  for (; at < text.size() && isDigit(text[at]); ++at) {
    if (whole == 0 && text[at] == '0') continue;
    if (++wholeDigits > kWholeDigits) {
      whole = power10(kWholeDigits) - 1;
      continue;
    }
    whole = whole * 10 + (text[at] - '0');
  }
  Millionths fraction = 0;
  int fractionDigits = 0;
  if (at < text.size() && text[at] == '.')
    for (++at; at < text.size() && isDigit(text[at]); ++at)
      if (fractionDigits < kDecimalScaleDigits) {
        fraction = fraction * 10 + (text[at] - '0');
        ++fractionDigits;
      }
  const Millionths value =
      whole * power10(kDecimalScaleDigits) + fraction * power10(kDecimalScaleDigits - fractionDigits);
  return negative ? -value : value;
}

std::string roundedDecimalText(Millionths value, int scale, int decimals) {
  const bool negative = value < 0;
  const Millionths magnitude = negative ? -value : value;
  const Millionths divisor = power10(scale - decimals);
  Millionths units = magnitude / divisor;
  if ((magnitude % divisor) * 2 >= divisor) ++units;
  // Digits from the last, at least one before the point.
  std::string reversed;
  for (Millionths rest = units; rest > 0 || reversed.size() <= static_cast<std::size_t>(decimals); rest /= 10) {
    if (decimals > 0 && reversed.size() == static_cast<std::size_t>(decimals)) reversed += '.';
    reversed += static_cast<char>('0' + static_cast<int>(rest % 10));
  }
  const std::string digits(reversed.rbegin(), reversed.rend());
  return (negative && units > 0 ? "-" : "") + digits;
}

}  // namespace qm
