#include "textutil/xml_encoding.h"

#include <algorithm>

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

// Well-formed UTF-8 that holds characters beyond ASCII and could not be GBK: nothing else it
// can be, whatever it declares.
bool plainlyUtf8(std::string_view data) { return !isAscii(data) && isWellFormedUtf8(data) && !isWellFormedGbk(data); }

// Each reading below makes its text into `converted` when it has to change it, and returns a view
// of the result.

// UTF-8 with any stray GBK read as GBK.
std::string_view mendedUtf8(std::string_view data, std::string& converted, TextReading& reading) {
  if (isWellFormedUtf8(data)) return data;
  MixedTextReading mixed;
  converted = utf8WithStrayGbkRead(data, &mixed);
  reading.repaired = mixed.gbkRead;
  reading.replaced = mixed.replaced;
  return converted;
}

std::string_view asGb18030(std::string_view data, std::string& converted, TextReading& reading) {
  if (isAscii(data)) return data;
  bool clean = true;
  converted = gb18030ToUtf8(data, &clean);
  reading.replaced = !clean;
  return converted;
}

std::string_view readText(std::string_view data, std::string& converted, TextReading& read) {
  // A whole text in GBK is read as GBK; UTF-8 with stray GBK keeps its UTF-8.
  return isWellFormedUtf8(data) || !isWellFormedGbk(data) ? mendedUtf8(data, converted, read)
                                                          : asGb18030(data, converted, read);
}

std::string_view readXmlText(std::string_view data, bool takeUndeclaredAsUtf8, std::string& converted, TextReading& read) {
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
    read.repaired = read.repaired || (encoding == "utf-8" && !isWellFormedUtf8(data));
    return text;
  }
  return asGb18030(data, converted, read);
}

}  // namespace

std::string_view textAsUtf8(std::string_view data, std::string& converted, TextReading* reading) {
  TextReading read;
  const std::string_view text = readText(data, converted, read);
  if (reading) *reading = read;
  return text;
}

std::string_view xmlTextAsUtf8(std::string_view data, bool takeUndeclaredAsUtf8, std::string& converted,
                               TextReading* reading) {
  TextReading read;
  const std::string_view text = readXmlText(data, takeUndeclaredAsUtf8, converted, read);
  if (reading) *reading = read;
  return text;
}

}  // namespace qm
