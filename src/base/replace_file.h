#pragma once
// Rewriting a whole file so that a crash never leaves half of it: the bytes go to a temporary
// file beside it, which is then renamed over the old one.
#include <string>
#include <string_view>

namespace qm {

// The bytes reach the disk before the rename, and the rename before the call returns.
// Empty on success, else the reason.
[[nodiscard]] std::string replaceFile(const std::string& path, std::string_view bytes);

}  // namespace qm
