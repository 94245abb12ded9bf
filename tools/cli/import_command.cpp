/*
 * Imports a data package into one group from the command line. runImportCommand parses the flags,
 * holds the run directory and starts counting interrupts, then passes the streams and the counter
 * to importPackageInto, which opens the group, imports and prints the result.
 */
#include "import_command.h"

#include <iostream>

#include "command_flags.h"
#include "console_desktop.h"
#include "package/package_import.h"
#include "group_run.h"
#include "interrupt_count.h"
#include "run_directory_guard.h"

namespace qm::cli {
namespace {

// A missing --file is refused like a bad flag; the caller answers both with the usage line.
bool parse(int argc, char** argv, ImportOptions& options) {
  const std::string problem = parseFlags(argc, argv,
                                         {textFlag("--run-dir", options.runDirectory), textFlag("--group", options.groupKey),
                                          textFlag("--file", options.packageFile)});
  return problem.empty() && !options.packageFile.empty();
}

}  // namespace

int importPackageInto(const ImportOptions& options, const std::function<int()>& interrupts, std::ostream& out,
                      std::ostream& err) {
  ConsoleDesktop desktop;
  ProcessState state(AppPaths::fromRunDirectory(options.runDirectory));
  if (std::string problem = openRunForGroup(state, desktop, options.groupKey); !problem.empty()) {
    err << "quillmark-cli: " << problem << "\n";
    return kImportSetupError;
  }
  const ImportJob job{options.packageFile, options.groupKey, state.paths.groupPictureFolder(options.groupKey)};
  // An empty interrupts function counts as no interrupt, and one press is enough to stop.
  const ImportSummary summary =
      importPackage(state.productStore, state.errorLog, job, [&] { return interrupts && interrupts() > 0; });
  // The set-up had succeeded by now, so an unusable package gives status 1 and not 2.
  if (!summary.fileProblem.empty()) {
    err << "quillmark-cli: " << importSummaryText(summary) << "\n";
    return kImportSomeNotStored;
  }
  for (const ImportedLine& line : summary.lines) out << importLineText(line) << "\n";
  if (summary.stopped) out << "已停止: 停止前已导入的商品都已完整保存\n";
  out << countsLine(summary.counts()) << "\n";
  return summary.allWell() ? kImportAllStored : kImportSomeNotStored;
}

int runImportCommand(int argc, char** argv) {
  ImportOptions options;
  if (!parse(argc, argv, options)) {
    std::cerr << "usage: quillmark-cli " << kImportUsage << "\n";
    return kImportSetupError;
  }
  const std::optional<HeldRunDirectory> held = holdRunDirectory(options.runDirectory);
  if (!held) return kImportSetupError;
  // The import must open the very directory that is held, so the resolved path replaces what the
  // user typed.
  options.runDirectory = held->paths.runDirectory;
  // Installed only now, so Ctrl-C keeps its usual effect until the directory is held.
  countInterrupts();
  return importPackageInto(options, interruptsSoFar, std::cout, std::cerr);
}

}  // namespace qm::cli
