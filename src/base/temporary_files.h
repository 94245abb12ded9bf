#pragma once
// The names of the program's temporary files, and their removal once the process that made them
// is gone. Every file is written beside its final place under such a name and renamed over it,
// so a killed process leaves only these behind.
#include <string>
#include <string_view>

namespace qm {

// A new name beside `path` for one write: hidden, holding this process's id and a counter
// ("." + name + ".qm-<pid>-<n>.tmp"), cut so that it stays within the file system's name limit.
std::string temporaryNameFor(const std::string& path);

// The id of the process that made the temporary file named `fileName`; 0 when it is no such name.
long temporaryFileOwner(std::string_view fileName);

// Removes the temporary files in `folder` (and, with `recursive`, in the folders below it,
// without following symbolic links) whose process no longer runs. A folder that cannot be read
// is left alone.
void removeAbandonedTemporaries(const std::string& folder, bool recursive);

}  // namespace qm
