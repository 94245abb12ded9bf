#pragma once
// Conversions at the program's edges: texts are UTF-8 inside, GBK in files, digests and byte
// counts (read and written as GB18030, which agrees with GBK wherever GBK has the character),
// UTF-16LE in the export file.
#include <string>
#include <string_view>

#include "textutil/utf8_check.h"

namespace qm {

// GBK bytes to UTF-8. A byte sequence that is neither GBK nor GB18030 becomes "?" so that a
// damaged file still reads; nothing is dropped silently.
std::string gbkToUtf8(std::string_view gbk);

// GB18030 bytes (GBK and GB2312 among them) to UTF-8, each sequence that is none of them becoming
// U+FFFD. `clean`, when given, tells whether every sequence was GB18030.
std::string gb18030ToUtf8(std::string_view bytes, bool* clean = nullptr);

// The text with each sequence that is not well-formed UTF-8 replaced by U+FFFD.
std::string withMalformedUtf8Replaced(std::string_view text);

// How a text that should be UTF-8 was read: some of it as GBK, some bytes replaced.
struct MixedTextReading {
  bool gbkRead = false;
  bool replaced = false;
};

// Text that is UTF-8 but for stray GBK: each stretch of bytes above ASCII is kept when it is
// well-formed UTF-8 and read as GBK when it is that; a stretch that is neither is read character
// by character (UTF-8, else a GBK pair, else U+FFFD). Linear in the text.
std::string utf8WithStrayGbkRead(std::string_view text, MixedTextReading* reading = nullptr);

// UTF-8 to GBK bytes; a character GBK cannot hold takes its GB18030 code, so that it reads back
// as itself. A broken UTF-8 sequence becomes "?".
std::string utf8ToGbk(std::string_view utf8);

// UTF-8 to UTF-16 little-endian bytes, without a byte-order mark.
std::string utf8ToUtf16le(std::string_view utf8);
// The same, appended to `out`.
void appendUtf8AsUtf16le(std::string& out, std::string_view utf8);

// UTF-16 little-endian bytes (no mark) to UTF-8; unpaired surrogates become "?".
std::string utf16leToUtf8(std::string_view utf16le);

// Whether every byte is below 0x80.
bool isAscii(std::string_view text);
// The length of the well-formed UTF-8 (no overlong forms, no surrogates) that begins the text,
// read one sequence at a time. Whether a whole text is: isWellFormedUtf8 in utf8_check.h.
std::size_t wellFormedUtf8Prefix(std::string_view utf8);
// Whether the bytes read as GBK as this program writes it: single bytes below 0x80 (and the lone
// 0x80 of the platform's euro sign), double-byte characters, and GB18030's four-byte codes.
bool isWellFormedGbk(std::string_view bytes);

// Number of bytes the text takes in GBK.
std::size_t gbkLength(std::string_view utf8);

// Lower-cases ASCII letters only; every other byte stays as it is.
std::string asciiLower(std::string_view text);

// Compares two texts ignoring the case of ASCII letters.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace qm
