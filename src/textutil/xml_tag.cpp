/*
 * Turns the attribute text of a tag into name and value pairs. attributesFromText tightens the "="
 * signs first, then splits at spaces outside double quotes and cuts each token at its first "=";
 * without the tightening, a loose "=" would end up as a token of its own. The splitting functions
 * return views, so the text passed to them must outlive the parts.
 */
#include "textutil/xml_tag.h"

#include <algorithm>

namespace qm {
namespace {

constexpr std::string_view kXmlSpace = " \t\r\n";

// Removes every run of `c` that stands directly before an "=".
std::string dropBeforeEquals(std::string_view text, char c) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != c) {
      out += text[i++];
      continue;
    }
    std::size_t runEnd = text.find_first_not_of(c, i);
    // A run at the end of the text has no "=" after it and is kept: runEnd is then npos, and
    // append clamps the count to what is left. With a space as `c`, `a  =b c` becomes `a=b c`.
    if (runEnd == std::string_view::npos || text[runEnd] != '=') out.append(text, i, runEnd - i);
    i = runEnd == std::string_view::npos ? text.size() : runEnd;
  }
  return out;
}

// Removes every run of `c` that follows an "=".
std::string dropAfterEquals(std::string_view text, char c) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char byte = text[i++];
    out += byte;
    if (byte == '=')
      while (i < text.size() && text[i] == c) ++i;
  }
  return out;
}

}  // namespace

std::string tightenEquals(std::string_view tag) {
  std::string text(tag);
  if (!hasLooseEquals(text)) return text;
  // One kind of whitespace at a time, before then after, as the service's writer expects.
  for (char c : kXmlSpace) text = dropBeforeEquals(text, c);
  for (char c : kXmlSpace) text = dropAfterEquals(text, c);
  return text;
}

bool hasLooseEquals(std::string_view tag) {
  for (std::size_t at = tag.find('='); at != std::string_view::npos; at = tag.find('=', at + 1))
    if ((at > 0 && isXmlSpace(tag[at - 1])) || (at + 1 < tag.size() && isXmlSpace(tag[at + 1]))) return true;
  return false;
}

std::vector<std::string_view> splitOutsideQuotes(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') {
      quoted = !quoted;
    } else if (text[i] == separator && !quoted) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // Adjacent separators give empty parts and an empty text gives one empty part, so the result
  // holds at least one. After an unclosed quote the rest stays together.
  parts.push_back(text.substr(start));
  return parts;
}

std::optional<std::pair<std::string_view, std::string_view>> splitAttributeToken(std::string_view token) {
  const std::size_t equals = token.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  std::string_view value = token.substr(equals + 1);
  // A lone quote is front and back at once; the size check keeps it as the value.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return std::pair{token.substr(0, equals), value};
}

std::optional<XmlAttr> attributeFromToken(std::string_view token) {
  const auto parts = splitAttributeToken(token);
  if (!parts) return std::nullopt;
  return XmlAttr{std::string(parts->first), std::string(parts->second)};
}

std::vector<XmlAttr> attributesFromText(std::string_view text) {
  std::vector<XmlAttr> attributes;
  // The tokens are views into `tight`, so it has to live through the loop. `id = "5"  on` gives
  // `id="5"`, an empty token that is skipped, and `on` with an empty value.
  const std::string tight = tightenEquals(text);
  for (std::string_view token : splitOutsideQuotes(tight, ' ')) {
    if (isXmlBlank(token)) continue;
    auto attribute = attributeFromToken(token);
    attributes.push_back(attribute ? std::move(*attribute) : XmlAttr{std::string(token), {}});
  }
  return attributes;
}

}  // namespace qm
