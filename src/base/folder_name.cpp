/*
 * Turns outside text into one folder name by replacing or dropping characters, with an MD5 digest
 * where a shorter name is needed.
 */
#include "base/folder_name.h"

#include "textutil/md5.h"

namespace qm {
namespace {

constexpr std::size_t kDigestLength = 32;

bool continuesCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string folderNameFrom(std::string_view text) {
  std::string name(text);
  for (char& c : name)
    if (c == '/' || c == '\\' || c == '\0') c = '_';
  if (name.empty() || name == "." || name == "..") return "_";
  if (name.size() <= kFolderNameLimit) return name;
  // 255 - 1 - 32 leaves 222 bytes; if byte 222 continues a character, the cut moves back to that
  // character's first byte.
  std::size_t keep = kFolderNameLimit - 1 - kDigestLength;
  while (keep > 0 && continuesCharacter(name[keep])) --keep;
  name.resize(keep);
  // The digest covers the original text, so long names differing only in replaced characters stay
  // apart.
  return name + "~" + md5HexOfBytes(text);
}

std::string productFolderName(const std::string& title, bool titleMd5) {
  static constexpr std::string_view kRemoved = "\\/:*?<>|\". &;";
  std::string name;
  for (char c : title)
    if (kRemoved.find(c) == std::string_view::npos) name += c;
  return titleMd5 ? md5Hex(name).substr(8, 16) : name;
}

}  // namespace qm
