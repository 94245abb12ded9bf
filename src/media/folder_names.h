#pragma once
// Folder names that come from outside (group keys, product folders) made safe to join to a path,
// by the run directory's one naming rule (base/folder_name.h).
#include <string>

namespace qm {

// folderNameFrom(name).
std::string safeFolderName(const std::string& name);

}  // namespace qm
