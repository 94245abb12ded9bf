#pragma once
// Which encoding an item-data answer is read in, from its declaration.
#include <string>
#include <string_view>

namespace qm {

// The declared encoding as the reader sees it: the text from after the first "encoding" (any case)
// up to the next "?>", without "=" and double quotes, trimmed and lower-cased; empty when the word
// is missing.
std::string declaredXmlEncoding(std::string_view data);

// What reading a text took beyond its declaration.
struct TextReading {
  bool repaired = false;  // some or all of it was not in the encoding it claimed, and was read as what it is
  bool replaced = false;  // some bytes were no character in any reading and became U+FFFD
};

// The data as well-formed UTF-8 text, by its bytes before its declaration:
// - a UTF-8 byte-order mark wins: UTF-8, any stray GBK stretch read as GBK;
// - well-formed UTF-8 with characters beyond ASCII that cannot be GBK is UTF-8 whatever it declares;
// - declared gb2312, gbk or gb18030: GB18030 when it is that, else UTF-8 with stray GBK read;
// - declared UTF-8, or with `takeUndeclaredAsUtf8`: as textAsUtf8;
// - anything else: GB18030.
// Sequences no reading accepts become U+FFFD: nothing invalid comes out. A converted text is kept
// in `converted`, which the result then views; otherwise the result views `data`.
std::string_view xmlTextAsUtf8(std::string_view data, bool takeUndeclaredAsUtf8, std::string& converted,
                               TextReading* reading = nullptr);

// Text that should be UTF-8 and declares nothing: kept when it is well-formed UTF-8, read as
// GB18030 when it is wholly that, else UTF-8 with each stray GBK stretch read as GBK.
std::string_view textAsUtf8(std::string_view data, std::string& converted, TextReading* reading = nullptr);

}  // namespace qm
