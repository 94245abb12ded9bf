#pragma once
// Which encoding an item-data answer is read in, from its declaration.
#include <string>
#include <string_view>

namespace qm {

// The declared encoding as the reader sees it: the text from after the first "encoding" (any case)
// up to the next "?>", without "=" and double quotes, trimmed and lower-cased; empty when the word
// is missing.
std::string declaredXmlEncoding(std::string_view data);

// The data as well-formed UTF-8 text: declared gb2312, gbk or gb18030 it is read as GB18030;
// declared UTF-8, marked as UTF-8, or with `takeUndeclaredAsUtf8` and no Chinese encoding declared,
// it is kept (without its byte-order mark) when it is well-formed UTF-8, read as GB18030 when it is
// that, and otherwise kept with each broken sequence replaced by U+FFFD; anything else is read as
// GB18030. Sequences no reading accepts become replacement characters: nothing invalid comes out.
// A converted text is kept in `converted`, which the result then views.
std::string_view xmlTextAsUtf8(std::string_view data, bool takeUndeclaredAsUtf8, std::string& converted);

// Whether the bytes are well-formed UTF-8, as isWellFormedUtf8 tells, at the speed a long answer
// needs: ASCII sixteen bytes at a time, two- and three-byte sequences inline.
bool answerIsWellFormedUtf8(std::string_view data);

// Text that should be UTF-8 and declares nothing: kept when it is well-formed UTF-8, read as
// GB18030 when it is that, else kept with each broken sequence replaced by U+FFFD.
std::string_view textAsUtf8(std::string_view data, std::string& converted);

}  // namespace qm
