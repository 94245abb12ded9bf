#pragma once
// Reading a whole file into memory.
#include <optional>
#include <string>

namespace qm {

// The file's bytes; nothing when it cannot be opened or a read fails.
[[nodiscard]] std::optional<std::string> readWholeFile(const std::string& path);

}  // namespace qm
