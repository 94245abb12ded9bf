#pragma once
// The one rule by which text from outside (a group key, a product title) becomes the name of a
// folder in the run directory. Every place that builds such a folder uses it, so that the
// download, the export, the rename of a group and the clearing all find the same folder.
#include <string>
#include <string_view>

namespace qm {

inline constexpr std::size_t kFolderNameLimit = 255;  // bytes of one name on the usual file systems

// `text` with every "/", "\" and zero byte replaced by "_"; a name that is then empty, "." or
// ".." becomes "_". A name longer than kFolderNameLimit bytes keeps its start (whole characters)
// and ends in "~" and the MD5 of the whole text's bytes, so that two long names stay apart. The result is
// one folder name: joined to a folder, it never leaves it.
std::string folderNameFrom(std::string_view text);

// The name of a product's description-media folder: the title without the characters a folder
// name cannot hold ("\/:*?<>|", double quote, ".", blank, "&", ";"); with `titleMd5`, 16
// hexadecimal digits of the cleaned title's digest instead.
std::string productFolderName(const std::string& title, bool titleMd5);

}  // namespace qm
