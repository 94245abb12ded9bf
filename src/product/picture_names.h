#pragma once
// How a product's picture list (宝贝图片) names the files of its pictures: pieces split at "|",
// each naming the file of its first 32 characters followed by ".tbi" in its group's picture folder.
#include <string>
#include <string_view>
#include <vector>

namespace qm {

inline constexpr std::size_t kPictureNameLength = 32;
inline constexpr const char* kPictureFileEnding = ".tbi";

// The pieces of the picture list: split at "|", a trailing empty piece not counted.
std::vector<std::string_view> picturePieces(std::string_view picture);
// The name of each piece's picture file: its first 32 characters followed by ".tbi".
std::vector<std::string> pictureFileNames(std::string_view picture);
// Bytes of the first `count` characters of a UTF-8 text, and whether the text has more.
std::size_t characterPrefixBytes(std::string_view text, std::size_t count, bool* longer);

}  // namespace qm
