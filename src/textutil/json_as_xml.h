#pragma once
// Item-data services that answer in the platform's JSON form ({"item_get_response":{"item":{…}}},
// {"error_response":{…}}) are read into the same XML tree as the XML form, so that the mapping
// does not know which form came: each object member becomes an element named after its key, each
// array the same element repeated, each value the element's text.
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// The JSON text as an XML document in UTF-8 with its declaration; nothing when it is not JSON.
// Texts are escaped ("&amp;", "&lt;", "&gt;") as the XML form carries them, so that both forms of
// one item read the same; a broken "\u" escape becomes U+FFFD in its string alone; a key that is
// no XML name has each foreign character replaced by "_". Work and size are linear in the input.
std::optional<std::string> jsonAsXml(std::string_view json);

}  // namespace qm
