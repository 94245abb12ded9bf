#include "media/folder_names.h"

namespace qm {

std::string safeFolderName(const std::string& name) {
  std::string safe = name;
  for (char& c : safe)
    if (c == '/' || c == '\\' || c == '\0') c = '_';
  if (safe.empty() || safe == "." || safe == "..") return "_";
  return safe;
}

}  // namespace qm
