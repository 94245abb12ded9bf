#include "product/access_val.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace qm {
namespace {

bool skipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string withoutBlanks(std::string_view text) {
  std::string kept;
  for (char c : text)
    if (!skipped(c)) kept += c;
  return kept;
}

int digitValue(char c, int base) {
  const char u = upper(c);
  const int value = isDigit(u) ? u - '0' : (u >= 'A' && u <= 'F' ? u - 'A' + 10 : base);
  return value < base ? value : -1;
}

// "&H..." or "&O..." after the prefix: the digits read as a signed 16-bit number when the value
// fits in 16 bits, else as a signed 32-bit number.
double radixValue(std::string_view digits, int base) {
  std::uint32_t value = 0;
  for (char c : digits) {
    const int digit = digitValue(c, base);
    if (digit < 0) break;
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
  }
  if (value <= 0xFFFF) return static_cast<std::int16_t>(value);
  return static_cast<std::int32_t>(value);
}

// Length of the longest prefix of `s` shaped like [sign] digits [. digits] [exponent].
std::size_t decimalPrefix(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t mantissaStart = i;
  while (i < s.size() && isDigit(s[i])) ++i;
  if (i < s.size() && s[i] == '.') ++i;
  while (i < s.size() && isDigit(s[i])) ++i;
  const bool hasDigit = s.substr(mantissaStart, i - mantissaStart).find_first_of("0123456789") != std::string_view::npos;
  if (!hasDigit) return 0;
  if (i < s.size() && (upper(s[i]) == 'E' || upper(s[i]) == 'D')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const std::size_t exponentStart = j;
    while (j < s.size() && isDigit(s[j])) ++j;
    if (j > exponentStart) i = j;
  }
  return i;
}

}  // namespace

double accessVal(std::string_view text) {
  std::string s = withoutBlanks(text);
  if (s.size() >= 2 && s[0] == '&') {
    if (upper(s[1]) == 'H') return radixValue(std::string_view(s).substr(2), 16);
    if (upper(s[1]) == 'O') return radixValue(std::string_view(s).substr(2), 8);
    return 0;
  }
  const std::size_t length = decimalPrefix(s);
  if (length == 0) return 0;
  // from_chars takes no leading "+" and reads "d" exponents as nothing: give it the plain form.
  std::string number = s.substr(s[0] == '+' ? 1 : 0, length - (s[0] == '+' ? 1 : 0));
  for (char& c : number)
    if (upper(c) == 'D') c = 'e';
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  return error == std::errc() ? value : 0;
}

}  // namespace qm
