#include "textutil/unicode_blanks.h"

#include <array>

namespace qm {
namespace {

// Multi-byte blanks, as UTF-8: NEL, NBSP, U+1680, U+2000-U+200B, U+2028, U+2029, U+202F, U+205F,
// U+2060, U+3000 and U+FEFF.
constexpr std::array<std::string_view, 22> kWideBlanks = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\x8B", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF",
    "\xE2\x81\x9F", "\xE2\x81\xA0", "\xE3\x80\x80", "\xEF\xBB\xBF",
};

bool isAsciiBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Bytes of the blank `text` starts (ends) with, or 0.
std::size_t leadingBlank(std::string_view text) {
  if (!text.empty() && isAsciiBlank(text.front())) return 1;
  for (std::string_view blank : kWideBlanks)
    if (text.starts_with(blank)) return blank.size();
  return 0;
}
std::size_t trailingBlank(std::string_view text) {
  if (!text.empty() && isAsciiBlank(text.back())) return 1;
  for (std::string_view blank : kWideBlanks)
    if (text.ends_with(blank)) return blank.size();
  return 0;
}

}  // namespace

std::string_view trimmedUnicodeBlanks(std::string_view text) {
  while (const std::size_t n = leadingBlank(text)) text.remove_prefix(n);
  while (const std::size_t n = trailingBlank(text)) text.remove_suffix(n);
  return text;
}

std::string foldedFullWidthAddress(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // U+FF01-U+FF5E are EF BC 81-BF and EF BD 80-9E; the ones folded all lie in EF BC.
    if (i + 2 < text.size() && text[i] == '\xEF' && text[i + 1] == '\xBC') {
      const unsigned char last = static_cast<unsigned char>(text[i + 2]);
      const char ascii = static_cast<char>(last - 0x80 + 0x20);
      if (ascii == '?' || ascii == '=' || ascii == '&' || (ascii >= '0' && ascii <= '9')) {
        folded += ascii;
        i += 2;
        continue;
      }
    }
    folded += text[i];
  }
  return folded;
}

}  // namespace qm
