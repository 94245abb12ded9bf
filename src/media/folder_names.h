#pragma once
// Folder names that come from outside (group keys, product folders) made safe to join to a path.
#include <string>

namespace qm {

// `name` with every "/", "\" and zero byte replaced by "_"; a name that is then empty, "." or ".."
// becomes "_". The result is one folder name: joined to a folder, it never leaves it.
std::string safeFolderName(const std::string& name);

}  // namespace qm
