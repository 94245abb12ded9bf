#pragma once
// The folder of picture files beside an exported data file: named like the file without ".csv",
// hidden where the file system knows a hidden attribute, holding a copy of each product's stored
// ".tbi" pictures.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_failure.h"

namespace qm {

// Creates the folder when missing and makes it hidden with no other attribute on a FAT or NTFS
// file system (the stick that carries the export to the assistant's machine); elsewhere there is
// no such attribute and the folder stays as it is. What an earlier killed export left in it is
// removed. A symbolic link or a file in the folder's place is refused: nothing on success, else
// why the folder cannot be used.
std::optional<FileFailure> preparePictureFolder(const std::string& folder);

// Whether the folder carries the hidden attribute; false where the file system has none.
bool hasHiddenAttribute(const std::string& folder);

// What copying pictures found and did.
struct PictureCopies {
  std::vector<std::string> missing;      // names with no stored file
  std::vector<std::string> unsafeNames;  // names holding "/", "\" or "..": not copied
  std::vector<std::string> written;      // files made in the folder that were not there before
};

// Copies each picture named in `picture` from `sourceFolder` into `folder`, each through a
// temporary file renamed over a file of the same name (a symbolic link there is refused, never
// written through); a file there that already holds the same bytes is left as it is. The source must be a regular file of a bounded size in `sourceFolder`: a pipe
// or a folder in its place is refused, never waited on. A picture with no stored file is skipped
// and told in `copies`, as is a name that would leave the folder. Nothing when every other
// picture is in place, else why one is not (the copies before it stay, told in `copies`).
std::optional<FileFailure> copyPictureFiles(std::string_view picture, const std::string& sourceFolder,
                                            const std::string& folder, PictureCopies& copies);
// Makes the copies of the folder's file system reach the disk; nothing on success, else why not.
std::optional<FileFailure> syncPictureFolder(const std::string& folder);

}  // namespace qm
