#pragma once
// Query values built from outside text (an item id taken from an address, a key from the
// settings) go into addresses percent-encoded, so that no "&", "#" or blank can change the query.
#include <string>
#include <string_view>

namespace qm {

// Every byte except the unreserved ASCII letters, digits, "-", ".", "_" and "~" as "%XX" (upper
// case). Digits and letters come back unchanged.
std::string percentEncode(std::string_view text);

}  // namespace qm
