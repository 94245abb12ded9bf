#pragma once
// The one reading of a command's flags: every command names its flags in a table, and the same
// loop takes them, so that "unknown option" and "needs a value" mean the same for all.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::cli {

// A flag of a command: one that takes the next argument as its value (`take`, which gives the
// problem with the value, empty when none), or a switch (`set`).
struct CommandFlag {
  std::string_view name;
  std::function<std::string(const std::string& value)> take;
  std::function<void()> set;
};

// Takes every argument by the table. Empty when all were taken, else the problem:
// "unknown option X", "X needs a value" or what the flag said of its value.
std::string parseFlags(int argc, char** argv, const std::vector<CommandFlag>& flags);

// A flag whose value is stored as given.
CommandFlag textFlag(std::string_view name, std::string& field);

}  // namespace qm::cli
