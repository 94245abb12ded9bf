/*
 * Hashes bytes through OpenSSL's EVP interface and spells the digest in hexadecimal; text is
 * turned into GBK first.
 */
#include "textutil/md5.h"

#include <openssl/evp.h>

#include "textutil/encoding.h"

namespace qm {

std::string md5Hex(std::string_view utf8) { return md5HexOfBytes(utf8ToGbk(utf8)); }

std::string md5HexOfBytes(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // A failed digest gives an empty string, so callers get either 32 digits or none.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0F];
  }
  return hex;
}

}  // namespace qm
