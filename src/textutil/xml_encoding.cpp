#include "textutil/xml_encoding.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "textutil/encoding.h"
#include "textutil/text_parts.h"

namespace qm {
namespace {

constexpr std::string_view kEncodingWord = "encoding";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::size_t findIgnoringAsciiCase(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return std::string_view::npos;
  const char first = asciiLower(word.substr(0, 1))[0];
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
    if ((text[i] | 0x20) == first && equalsIgnoringAsciiCase(text.substr(i, word.size()), word)) return i;
  return std::string_view::npos;
}

}  // namespace

std::string declaredXmlEncoding(std::string_view data) {
  const std::size_t word = findIgnoringAsciiCase(data, kEncodingWord);
  if (word == std::string_view::npos) return {};
  std::string_view rest = data.substr(word + kEncodingWord.size());
  rest = rest.substr(0, rest.find("?>"));
  std::string value;
  std::copy_if(rest.begin(), rest.end(), std::back_inserter(value), [](char c) { return c != '=' && c != '"'; });
  return asciiLower(trimmed(value));
}

namespace {

bool declaresChineseEncoding(const std::string& encoding) {
  return encoding == "gb2312" || encoding == "gbk" || encoding == "gb18030";
}

// The offset of the first byte of 0x80 or above among the sixteen at `at`, or 16 when there is none.
std::size_t firstHighByteOfSixteen(const unsigned char* at) {
  std::uint64_t low, high;
  std::memcpy(&low, at, 8);
  std::memcpy(&high, at + 8, 8);
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  if (((low | high) & kHighBits) == 0) return 16;
  return (low & kHighBits) != 0 ? std::countr_zero(low & kHighBits) / 8 : 8 + std::countr_zero(high & kHighBits) / 8;
}

// The length of the two- or three-byte sequence that begins the four bytes at `at` when it is
// well-formed (no overlong form, no surrogate), else 0: the sequences of Chinese text, checked
// without a call or a branch per byte.
std::size_t commonUtf8Sequence(const unsigned char* at) {
  std::uint32_t bytes;
  std::memcpy(&bytes, at, 4);
  if ((bytes & 0xC0C0F0u) == 0x8080E0u) {
    // The code point without its last six bits: from 0x20 up, and not among the surrogates.
    const std::uint32_t high = (bytes & 0x0Fu) << 6 | (bytes >> 8 & 0x3Fu);
    return high >= 0x20 && (high & 0x3E0u) != 0x360u ? 3 : 0;
  }
  return (bytes & 0xC0E0u) == 0x80C0u && (bytes & 0xFFu) >= 0xC2u ? 2 : 0;
}

}  // namespace

bool answerIsWellFormedUtf8(std::string_view data) {
  const auto* at = reinterpret_cast<const unsigned char*>(data.data());
  const auto* const end = at + data.size();
  while (at < end) {
    if (end - at >= 16) {
      const std::size_t ascii = firstHighByteOfSixteen(at);
      at += ascii;
      if (ascii == 16) continue;
    } else if (*at < 0x80) {
      ++at;
      continue;
    }
    // Chinese characters come in runs: stay with the sequences until the next ASCII byte.
    do {
      const std::size_t length = end - at >= 4 ? commonUtf8Sequence(at) : 0;
      // Sequences start and end between characters, so the general check can take over the rest.
      if (length == 0) return isWellFormedUtf8({reinterpret_cast<const char*>(at), static_cast<std::size_t>(end - at)});
      at += length;
    } while (at < end && *at >= 0x80);
  }
  return true;
}

namespace {

// Well-formed UTF-8 that holds characters beyond ASCII and could not be GBK: nothing else it
// can be, whatever it declares.
bool plainlyUtf8(std::string_view data) { return !isAscii(data) && answerIsWellFormedUtf8(data) && !isWellFormedGbk(data); }

// Each reading below makes its text into `*converted` and returns a view of the result; with no
// `converted` it only tells `reading` (the result is then meaningless).

// UTF-8 with any stray GBK read as GBK.
std::string_view mendedUtf8(std::string_view data, std::string* converted, TextReading& reading) {
  if (answerIsWellFormedUtf8(data)) return data;
  MixedTextReading mixed;
  if (converted)
    *converted = utf8WithStrayGbkRead(data, &mixed);
  else
    mixed = strayGbkReading(data);
  reading.repaired = mixed.gbkRead;
  reading.replaced = mixed.replaced;
  return converted ? std::string_view(*converted) : data;
}

std::string_view asGb18030(std::string_view data, std::string* converted, TextReading& reading) {
  if (isAscii(data)) return data;
  if (!converted) {
    reading.replaced = !isWellFormedGbk(data);
    return data;
  }
  bool clean = true;
  *converted = gb18030ToUtf8(data, &clean);
  reading.replaced = !clean;
  return *converted;
}

std::string_view readText(std::string_view data, std::string* converted, TextReading& read) {
  // A whole text in GBK is read as GBK; UTF-8 with stray GBK keeps its UTF-8.
  return answerIsWellFormedUtf8(data) || !isWellFormedGbk(data) ? mendedUtf8(data, converted, read)
                                                          : asGb18030(data, converted, read);
}

std::string_view readXmlText(std::string_view data, bool takeUndeclaredAsUtf8, std::string* converted, TextReading& read) {
  const bool marked = data.starts_with(kUtf8Mark);
  if (marked) data.remove_prefix(kUtf8Mark.size());
  if (marked) return mendedUtf8(data, converted, read);  // the mark is written by the one who wrote the bytes
  const std::string encoding = declaredXmlEncoding(data);
  const bool chinese = declaresChineseEncoding(encoding);
  if (plainlyUtf8(data)) {
    read.repaired = chinese;  // the declaration is wrong
    return data;
  }
  if (chinese) {
    // GBK as declared; what is not GBK is UTF-8 whose declaration is wrong, read as that.
    if (isWellFormedGbk(data)) return asGb18030(data, converted, read);
    const std::string_view text = mendedUtf8(data, converted, read);
    read.repaired = true;
    return text;
  }
  if (encoding == "utf-8" || takeUndeclaredAsUtf8) {
    const std::string_view text = readText(data, converted, read);
    read.repaired = read.repaired || (encoding == "utf-8" && !answerIsWellFormedUtf8(data));
    return text;
  }
  return asGb18030(data, converted, read);
}

}  // namespace

std::string_view textAsUtf8(std::string_view data, std::string& converted, TextReading* reading) {
  TextReading read;
  const std::string_view text = readText(data, &converted, read);
  if (reading) *reading = read;
  return text;
}

std::string_view xmlTextAsUtf8(std::string_view data, bool takeUndeclaredAsUtf8, std::string& converted,
                               TextReading* reading) {
  TextReading read;
  const std::string_view text = readXmlText(data, takeUndeclaredAsUtf8, &converted, read);
  if (reading) *reading = read;
  return text;
}

TextReading xmlTextReading(std::string_view data, bool takeUndeclaredAsUtf8) {
  TextReading read;
  (void)readXmlText(data, takeUndeclaredAsUtf8, nullptr, read);
  return read;
}

TextReading textReading(std::string_view data) {
  TextReading read;
  (void)readText(data, nullptr, read);
  return read;
}

}  // namespace qm
