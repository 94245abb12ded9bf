#pragma once
// Reading a whole file, or its start, into memory.
#include <optional>
#include <string>

namespace qm {

// The file's bytes; nothing when it cannot be opened or a read fails.
[[nodiscard]] std::optional<std::string> readWholeFile(const std::string& path);

// The file's bytes; a missing file reads as empty. `failure` gets the system's reason when the
// file exists but cannot be read, and is empty otherwise.
[[nodiscard]] std::string readFileIfPresent(const std::string& path, std::string& failure);

// At most the first `mostBytes` bytes of the file; nothing when it cannot be opened or a read fails.
[[nodiscard]] std::optional<std::string> readFileStart(const std::string& path, std::size_t mostBytes);

}  // namespace qm
