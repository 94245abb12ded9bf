/*
 * Parses the export options, runs the listing check inside an export session and turns its
 * findings into the exit status.
 */
#include "check_command.h"

#include <string>

#include "export_session.h"

namespace qm::cli {
namespace {

constexpr const char* kCommand = "check";

}  // namespace

int runCheckCommand(int argc, char** argv) {
  std::string problem;
  const std::optional<ExportArguments> arguments = parseExportArguments(argc, argv, ArgumentsFor::Check, &problem);
  if (!arguments) return usageError(kCommand, kCheckUsage, problem);
  return runInExportSession(*arguments, kCommand, kCheckUsage, [](ExportSession& session) {
    const std::optional<ListingCheck> check = runListingCheckJob(session);
    // A check that gave no result also ends with 1, like one with a blocking finding.
    return !check || check->blocking > 0 ? 1 : 0;
  });
}

}  // namespace qm::cli
