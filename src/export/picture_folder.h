#pragma once
// The folder of picture files beside an exported data file: named like the file without ".csv",
// hidden where the file system knows a hidden attribute, holding a copy of each product's stored
// ".tbi" pictures.
#include <string>
#include <string_view>

namespace qm {

// The data file's path without its ".csv" ending.
std::string pictureFolderFor(const std::string& targetPath);

// Creates the folder when missing and makes it hidden with no other attribute on a FAT or NTFS
// file system (the stick that carries the export to the assistant's machine); elsewhere there is
// no such attribute and the folder stays as it is. False when the folder does not exist afterwards.
bool preparePictureFolder(const std::string& folder);

// Whether the folder carries the hidden attribute; false where the file system has none.
bool hasHiddenAttribute(const std::string& folder);

// Copies each picture named in `picture` from `sourceFolder` into `folder`, replacing a file of
// the same name. A missing source, or a name that is no plain file name, is skipped silently.
void copyPictureFiles(std::string_view picture, const std::string& sourceFolder, const std::string& folder);

}  // namespace qm
