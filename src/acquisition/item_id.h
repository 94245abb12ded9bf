#pragma once
// The item id of a pasted address: the one rule by which the address list tells two lines of
// one item apart and by which the item fetch asks the service for it.
#include <string>
#include <string_view>

namespace qm {

// The item id of an address, or empty text. The address is trimmed of every Unicode blank, its
// full-width "？", "＝", "＆" and digits are folded to ASCII and it is lower-cased; then the id is
// the value of the query parameter named "id" (after "?", "&" or "#"; never a parameter whose name
// only ends in "id"); failing that, on the Taiwan item host, the text between "item/" and ".htm";
// failing that, on the mobile page host, the digits between "a.m.taobao.com/i" and ".htm". The id
// is trimmed of Unicode blanks too.
std::string extractItemId(std::string_view address, std::string_view taiwanItemHost);

}  // namespace qm
