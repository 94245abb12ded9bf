/*
 * Writes the chosen products to the export file from the command line. The arguments are parsed
 * first, then runInExportSession prepares the session and calls back; with --check a listing check
 * runs before writeFile and can stop it. Standard output gets the target path and the product
 * count, after any check findings, while problems go to standard error.
 */
#include "export_command.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/ini_file.h"
#include "console_job.h"
#include "export/export_run.h"
#include "export_session.h"
#include "net/endpoints.h"
#include "net/http_library.h"
#include "product/product_store.h"

namespace qm::cli {
namespace {

constexpr int kWritten = 0;
constexpr int kNotWritten = 1;
constexpr const char* kCommand = "export";

// Returns kWritten only for a complete file. One that was written with gaps still gives
// kNotWritten, after each gap has been named.
int writeFile(ExportSession& session, const std::string& out) {
  const Endpoints endpoints = Endpoints::fromSettings(IniFile::load(session.paths.settingsFile));
  (void)initHttpLibrary();  // a library that did not start fails every transfer, which says so
  RelocationAddress relocation;
  // The path is made absolute first, so a relative --out is taken from the current directory.
  const ExportJob job =
      composeExportJob(exportTargetPath(std::filesystem::absolute(out).string()), session.group, session.options,
                       {session.paths, session.settings, endpoints, relocation, directoryServiceFetch()});

  // Answers the question whether to stop, for both the reading and the writing.
  const auto never = [] { return false; };
  StoredRecordSource source(session.store, session.numbers, never);
  ExportResult result;
  // When this is false the job did not run and result holds nothing to report.
  if (!runConsoleJob(LongJob::Export, [&](const JobRun& run) { result = writeExportFile(source, job, run.reporter(), never); },
                     std::cerr))
    return kNotWritten;
  const std::vector<std::string>& missing = source.missing();
  const ExportReport report = exportReport(result, job.targetPath, missing);
  if (result.outcome != ExportOutcome::Written) {
    std::cerr << report.text << "\n";
    return kNotWritten;
  }
  // Counts the products asked for less those not found: 5 asked for with 2 missing prints 3.
  std::cout << job.targetPath << "\n" << session.numbers.size() - missing.size() << "\n";
  if (report.complete) return kWritten;
  std::cerr << report.text << "\n";
  for (const std::string& number : missing) std::cerr << "no product " << number << "\n";
  for (const std::string& name : result.missingPictures) std::cerr << "no stored picture " << name << "\n";
  for (const std::string& name : result.unsafePictureNames) std::cerr << "unsafe picture name " << name << "\n";
  for (const std::string& problem : result.priceProblems) std::cerr << problem << "\n";
  return kNotWritten;
}

}  // namespace

int runExportCommand(int argc, char** argv) {
  std::string problem;
  const std::optional<ExportArguments> arguments = parseExportArguments(argc, argv, ArgumentsFor::Export, &problem);
  if (!arguments) return usageError(kCommand, kExportUsage, problem);
  return runInExportSession(*arguments, kCommand, kExportUsage, [&](ExportSession& session) {
    // With --check, nothing is written while something blocks.
    if (arguments->check) {
      const std::optional<ListingCheck> check = runListingCheckJob(session);
      // An empty check means its job could not run, which stops the export as well. Findings that
      // do not block let it go on.
      if (!check || check->blocking > 0) return kNotWritten;
    }
    return writeFile(session, arguments->out);
  });
}

}  // namespace qm::cli
