#pragma once
// The whole-text UTF-8 check that every answer goes through before it is read: thirty-two bytes
// at a time where the processor has 256-bit vectors, else sixteen ASCII bytes at a time and one
// sequence at a time in between.
#include <string_view>

namespace qm {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF, no sequence cut short).
bool isWellFormedUtf8(std::string_view bytes);

// The same without vector instructions, as machines without them take it.
bool isWellFormedUtf8WithoutVectors(std::string_view bytes);

}  // namespace qm
