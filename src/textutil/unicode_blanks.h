#pragma once
// Pasted text carries more than ASCII blanks: a spreadsheet cell's TAB, the ideographic space of a
// Chinese input method, a web page's no-break and zero-width spaces, a stray byte-order mark.
#include <string>
#include <string_view>

namespace qm {

// `text` (UTF-8) without Unicode white space, zero-width spaces and byte-order marks at either end.
std::string_view trimmedUnicodeBlanks(std::string_view text);

// `text` with the full-width "？", "＝", "＆" and digits "０"–"９" an input method types in an
// address turned into their ASCII forms; every other byte stays.
std::string foldedFullWidthAddress(std::string_view text);

}  // namespace qm
