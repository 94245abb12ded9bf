/*
 * Cuts texts into pieces, reads numbers from them and puts replacements into them. Trimming and
 * splitting return views into the caller's text, which must outlive them; only replacedAt builds a
 * new string. The functions share no state, so they can be called in any order.
 */
#include "textutil/text_parts.h"

#include <algorithm>
#include <limits>

namespace qm {

std::string_view trimmed(std::string_view text, std::string_view blanks) {
  const std::size_t first = text.find_first_not_of(blanks);
  // A text of blanks alone has no first character to start from, and substr at npos would throw.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

long long leadingNumber(std::string_view text) {
  text = trimmed(text, " \t\r\n\v\f");
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // 2^63, the magnitude of the smallest long long, which is one more than the largest; reaching it
  // means either end of the range.
  constexpr unsigned long long kMagnitudeLimit = static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1;
  unsigned long long magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    const unsigned digit = static_cast<unsigned>(c - '0');
    // Tested before multiplying, so the product cannot wrap: after 922337203685477580 a digit 8
    // still fits and gives exactly 2^63, while a 9 stops at the limit.
    if (magnitude > (kMagnitudeLimit - digit) / 10) {
      magnitude = kMagnitudeLimit;
      break;
    }
    magnitude = magnitude * 10 + digit;
  }
  if (negative) return magnitude == kMagnitudeLimit ? std::numeric_limits<long long>::min() : -static_cast<long long>(magnitude);
  return magnitude == kMagnitudeLimit ? std::numeric_limits<long long>::max() : static_cast<long long>(magnitude);
}

bool isDecimalNumber(std::string_view text) {
  if (text.starts_with('-') || text.starts_with('+')) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto digits = [](std::string_view part) {
    return part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  // "1." ends here; ".5" passes because only one side may be empty, and "-" fails below with both
  // sides empty.
  if (point != std::string_view::npos && fraction.empty()) return false;
  return (!whole.empty() || !fraction.empty()) && digits(whole) && digits(fraction);
}

std::vector<std::string_view> splitParts(std::string_view text, std::string_view separator, LastPart last) {
  std::vector<std::string_view> parts;
  // An empty separator is found at every place without moving `start` on, so the loop below would
  // never end.
  if (separator.empty()) {
    if (!text.empty() || last == LastPart::KeptWhenEmpty) parts.push_back(text);
    return parts;
  }
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  // "a;b;" gives "a" and "b", and a third, empty part only with KeptWhenEmpty.
  if (start < text.size() || last == LastPart::KeptWhenEmpty) parts.push_back(text.substr(start));
  return parts;
}

std::vector<std::string_view> splitParts(std::string_view text, char separator, LastPart last) {
  return splitParts(text, std::string_view(&separator, 1), last);
}

std::string replacedAt(std::string_view text, std::vector<TextReplacement> replacements) {
  // Stable, so that replacements at the same offset keep the order they were given in.
  std::stable_sort(replacements.begin(), replacements.end(),
                   [](const TextReplacement& a, const TextReplacement& b) { return a.offset < b.offset; });
  std::string result;
  std::size_t copied = 0;  // text before this is in `result`
  for (const TextReplacement& replacement : replacements) {
    // The offset is compared first, so the subtraction cannot wrap, and no sum of offset and
    // length can overflow. A skipped replacement leaves `copied` alone, so later ones still apply.
    if (replacement.offset < copied || replacement.offset > text.size() ||
        replacement.length > text.size() - replacement.offset)
      continue;
    result.append(text.substr(copied, replacement.offset - copied));
    result += replacement.with;
    copied = replacement.offset + replacement.length;
  }
  result.append(text.substr(copied));
  return result;
}

}  // namespace qm
