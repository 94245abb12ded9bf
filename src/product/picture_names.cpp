/*
 * Splits a picture list into pieces and turns each into a file name, cutting by whole UTF-8
 * characters.
 */
#include "product/picture_names.h"

#include "textutil/text_parts.h"

namespace qm {

std::vector<std::string_view> picturePieces(std::string_view picture) { return splitParts(picture, '|'); }

std::vector<std::string> pictureFileNames(std::string_view picture) {
  std::vector<std::string> names;
  for (std::string_view piece : picturePieces(picture)) {
    bool longer = false;
    names.push_back(std::string(piece.substr(0, characterPrefixBytes(piece, kPictureNameLength, &longer))) + kPictureFileEnding);
  }
  return names;
}

std::size_t characterPrefixBytes(std::string_view text, std::size_t count, bool* longer) {
  std::size_t at = 0;
  for (std::size_t seen = 0; seen < count && at < text.size(); ++seen) {
    // Steps over a lead byte, then its continuation bytes (10xxxxxx), so no character is split:
    // two characters of "A图B" take 1 + 3 = 4 bytes.
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  *longer = at < text.size();
  return at;
}

}  // namespace qm
