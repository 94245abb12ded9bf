#pragma once
// Importing the assistant's data package (its data file and the folder of .tbi pictures named
// like it) into a group: each product line becomes a stored product of the group, its pictures
// copied into the group's picture folder. Products go into the database in transactions of
// kProductsPerTransaction, each after its pictures are on disk, so that an interrupted import
// keeps whole products only.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "base/run_counts.h"
#include "base/error_log.h"
#include "base/stop_check.h"
#include "package/package_pictures.h"
#include "product/product_store.h"

namespace qm {

inline constexpr std::size_t kProductsPerTransaction = 500;

enum class ImportFate {
  Stored,     // in the group (missingPictures names any picture the package lacked)
  Duplicate,  // the group already holds it: the same item number, or without one the same title and pictures
  Failed,     // the database refused it, or its pictures could not be copied (reason says which)
  Skipped,    // the line makes no product (reason names the line and the fault)
};

struct ImportedLine {
  std::size_t lineNumber = 0;
  std::string title;
  ImportFate fate = ImportFate::Stored;
  std::string reason;
  std::vector<std::string> missingPictures;
  std::vector<std::string> refusedPictures;  // "name: why" for files that are no picture or were not read
  std::vector<std::string> renamedPictures;  // "name → new name": the group held the name with other bytes
};

struct ImportSummary {
  std::string fileProblem;  // when not empty, nothing was stored, and this says why
  std::vector<ImportedLine> lines;
  bool stopped = false;     // a stop came before the end; what was stored stays, whole
  std::string readProblem;  // the file could not be read to its end: why (what came before is stored)

  // Stored as succeeded, duplicates, failed, skipped lines.
  RunCounts counts() const;
  // Pictures missing from the package or refused.
  std::size_t missingPictureCount() const;
  // Whether a picture went under a new name beside another product's picture of its name.
  bool anyRenamed() const;
  // Nothing failed, was skipped or lacks a picture, and the file was read to its end.
  bool allWell() const;
};

// How much of a package is read: the file's lines and each picture.
struct PackageLimits {
  std::uint64_t lineBytes = 64 << 20;
  std::uint64_t pictureBytes = kMostPackagePictureBytes;
};

struct ImportJob {
  std::string packageFile;
  std::string groupKey;
  std::string groupPictureFolder;  // AppPaths::groupPictureFolder of the group
  PackageLimits limits = {};
};


// Imports the package. `progress`, when given, hears after each product line the summary so far
// and how many product lines the file holds.
using ImportProgress = std::function<void(const ImportSummary& soFar, std::size_t totalLines)>;
ImportSummary importPackage(ProductStore& store, ErrorLog& log, const ImportJob& job, const StopCheck& stop,
                            const ImportProgress& progress = {});

// One line of the report: "第 N 行 <title>: <what became of it>".
std::string importLineText(const ImportedLine& line);
// The whole report as the window shows it and the command line prints it last: the counts, how
// the import ended, and a line for every product that was not simply stored.
std::string importSummaryText(const ImportSummary& summary);
// The report's head: how the import ended and its counts.
std::string importHeadline(const ImportSummary& summary);
// The report's lines: one for every product that was not simply stored, none left out.
std::vector<std::string> importReportLines(const ImportSummary& summary);

}  // namespace qm
