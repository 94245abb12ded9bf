#pragma once
// Rewriting a whole file so that a crash never leaves half of it: the bytes go to a temporary
// file beside it, which is then renamed over the old one.
#include <string>
#include <string_view>

namespace qm {

// Empty on success, else the reason.
std::string replaceFile(const std::string& path, std::string_view bytes);

}  // namespace qm
