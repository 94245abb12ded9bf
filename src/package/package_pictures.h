#pragma once
// The pictures of a package's product line brought into the group's picture folder. Only whole
// pictures come in (JPEG, PNG, GIF, WebP, BMP), each read with a size limit from a regular file
// that stays in the package's folder, and nothing stored is ever written over: a name the group
// already holds with the same bytes is shared; with other bytes the picture is stored under a
// name made from its bytes, and the line's picture list names that one instead.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/file_failure.h"

namespace qm {

inline constexpr std::uint64_t kMostPackagePictureBytes = 20 << 20;

struct LinePictures {
  std::vector<std::string> missing;  // file names the package lacks
  std::vector<std::string> refused;  // "name: why" for files that are no picture or are not read
  std::vector<std::string> renamed;  // "name → new name" for pictures stored under a new name
  std::vector<std::string> created;  // files of the group's folder this line made
};

// Brings in the pictures `picture` names from `sourceFolder` and rewrites `picture` for those
// stored under a new name. Nothing when every picture was brought in or told in `pictures`, else
// why one could not be written (the files made before it are in `pictures.created`).
std::optional<FileFailure> takePackagePictures(std::string& picture, const std::string& sourceFolder,
                                               const std::string& groupFolder, LinePictures& pictures,
                                               std::uint64_t mostBytes = kMostPackagePictureBytes);

// Whether a picture name stays a plain file name: no "/", "\" or "..".
bool isSafePictureName(std::string_view name);

}  // namespace qm
