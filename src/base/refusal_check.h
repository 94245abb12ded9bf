#pragma once
// Why a command may not run now (a long job running beside it), in the words the seller is told.
#include <functional>
#include <optional>
#include <string>

namespace qm {

// The refusal, or nothing when the command may run. An empty check never refuses.
using RefusalCheck = std::function<std::optional<std::string>()>;

inline std::optional<std::string> refusalNow(const RefusalCheck& check) {
  return check ? check() : std::nullopt;
}

}  // namespace qm
