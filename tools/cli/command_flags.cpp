/*
 * Matches each argument against the command's table and stops at the first problem.
 */
#include "command_flags.h"

#include <algorithm>

namespace qm::cli {

std::string parseFlags(int argc, char** argv, const std::vector<CommandFlag>& flags) {
  for (int i = 0; i < argc; ++i) {
    const std::string_view name = argv[i];
    const auto flag = std::find_if(flags.begin(), flags.end(), [&](const CommandFlag& entry) { return entry.name == name; });
    if (flag == flags.end()) return "unknown option " + std::string(name);
    if (flag->set) {
      flag->set();
      continue;
    }
    // The next argument is taken as the value whatever it looks like: in "--run-dir --group",
    // "--group" becomes the directory.
    if (i + 1 >= argc) return std::string(name) + " needs a value";
    if (std::string problem = flag->take(argv[++i]); !problem.empty()) return problem;
  }
  return {};
}

CommandFlag textFlag(std::string_view name, std::string& field) {
  // Holds a reference, so the field must outlive the flag.
  return {name, [&field](const std::string& value) {
            field = value;
            return std::string();
          }};
}

}  // namespace qm::cli
