#pragma once
// Running a program through the shell, as a user would from a terminal.
#include <string>

namespace qm::test {

struct CommandOutcome {
  int status = -1;     // the exit status; -1 when the program did not exit by itself
  std::string output;  // what it wrote to standard output
};

CommandOutcome runCommand(const std::string& command);

}  // namespace qm::test
