#pragma once
// MD5 names: pictures, media and titles are named by the digest of their text's GBK bytes, so
// the names match those made where texts are GBK throughout.
#include <string>
#include <string_view>

namespace qm {

// MD5 of the GBK bytes of a UTF-8 text as 32 lower-case hexadecimal digits.
std::string md5Hex(std::string_view utf8);
// MD5 of the bytes as they are, as 32 lower-case hexadecimal digits.
std::string md5HexOfBytes(std::string_view bytes);

}  // namespace qm
