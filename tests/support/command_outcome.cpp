/*
 * Runs a command through popen, gathers its standard output until the end and only then takes the
 * exit status from pclose; without a pipe the status stays -1.
 */
#include "support/command_outcome.h"

#include <sys/wait.h>

#include <cstdio>

namespace qm::test {

CommandOutcome runCommand(const std::string& command) {
  CommandOutcome outcome;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return outcome;
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) outcome.output.append(buffer, n);
  const int status = ::pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

}  // namespace qm::test
