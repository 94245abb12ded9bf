#pragma once
// The pieces of tag reading shared by the XML reader and its attribute editing: whitespace around
// "=", splitting outside double quotes, and name="value" tokens.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "textutil/xml_node.h"

namespace qm {

inline bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// True when the text holds nothing but spaces, tabs, CRs and LFs.
inline bool isXmlBlank(std::string_view text) {
  for (char c : text)
    if (!isXmlSpace(c)) return false;
  return true;
}

// Drops spaces, tabs, CRs and LFs written before or after an "=", so that `id = "5"` reads as
// `id="5"`.
std::string tightenEquals(std::string_view tag);

// Whether tightenEquals would change the tag: some whitespace stands next to an "=".
bool hasLooseEquals(std::string_view tag);

// Splits at every separator that is not between two double quotes (each quote toggles). Every
// separator ends one part; the text after the last separator is always a part.
std::vector<std::string_view> splitOutsideQuotes(std::string_view text, char separator);

// A name="value" token as name and value (the quotes around the value removed), or nothing when
// the token holds no "=".
std::optional<std::pair<std::string_view, std::string_view>> splitAttributeToken(std::string_view token);

// A name="value" token as an attribute (the quotes around the value removed), or nothing when the
// token holds no "=".
std::optional<XmlAttr> attributeFromToken(std::string_view token);

// The attributes written in an attribute text: tokens split at spaces outside quotes, blank
// tokens skipped, a token without "=" taken as a name with an empty value.
std::vector<XmlAttr> attributesFromText(std::string_view text);

}  // namespace qm
