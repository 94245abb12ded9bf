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

}  // namespace

std::string_view textAsUtf8(std::string_view data, std::string& converted) {
  if (isWellFormedUtf8(data)) return data;
  bool clean = false;
  converted = gb18030ToUtf8(data, &clean);
  if (!clean) converted = withMalformedUtf8Replaced(data);
  return converted;
}

std::string_view xmlTextAsUtf8(std::string_view data, bool takeUndeclaredAsUtf8, std::string& converted) {
  const bool marked = data.starts_with(kUtf8Mark);
  if (marked) data.remove_prefix(kUtf8Mark.size());
  const std::string encoding = declaredXmlEncoding(data);
  if (!declaresChineseEncoding(encoding) && (marked || encoding == "utf-8" || takeUndeclaredAsUtf8))
    return textAsUtf8(data, converted);
  // GB2312 and GBK are parts of GB18030: all three read the same way.
  converted = gb18030ToUtf8(data);
  return converted;
}

}  // namespace qm
