#pragma once
// Which encoding an item-data answer is read in, from its declaration.
#include <string>
#include <string_view>

namespace qm {

// The declared encoding as the reader sees it: the text from after the first "encoding" (any case)
// up to the next "?>", without "=" and double quotes, trimmed and lower-cased; empty when the word
// is missing.
std::string declaredXmlEncoding(std::string_view data);

// The data as UTF-8 text: declared gb2312 it is read as GBK; declared UTF-8, or with
// `takeUndeclaredAsUtf8` and anything but gb2312 declared, it is kept (without a byte-order mark);
// otherwise it is read as GBK. A converted text is kept in `converted`, which the result then views.
std::string_view xmlTextAsUtf8(std::string_view data, bool takeUndeclaredAsUtf8, std::string& converted);

}  // namespace qm
