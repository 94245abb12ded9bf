/*
 * Hands the name to `folderNameFrom` and returns its result unchanged.
 */
#include "media/folder_names.h"

#include "base/folder_name.h"

namespace qm {

std::string safeFolderName(const std::string& name) { return folderNameFrom(name); }

}  // namespace qm
