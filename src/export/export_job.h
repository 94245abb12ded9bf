#pragma once
// How one data file is written, composed once for the window's export and the command line's:
// the target, the group's stored pictures, the layout the settings ask for, the options read at
// the start, and the quoting asked of the directory service.
#include <functional>
#include <string>

#include "export/record_preparation.h"
#include "export/relocation_address.h"
#include "package/assistant_csv.h"

namespace qm {

struct AppPaths;
struct Endpoints;
struct Settings;

struct ExportJob {
  std::string targetPath;           // already made by exportTargetPath
  std::string pictureSourceFolder;  // where the group's pictures are stored
  AssistantLayout layout = AssistantLayout::Older;
  // The options, read once when the export starts: an edit made while it runs waits for the next.
  PreparationOptions options;
  // The quoting of texts; asked for before the first text is quoted.
  std::function<Quoting()> quoting;
};

// What a job is composed from besides its target, group and options. The job keeps references
// to `endpoints` and `relocation`: they must outlive it.
struct ExportJobSources {
  const AppPaths& paths;
  const Settings& settings;  // the record read at the export's start
  const Endpoints& endpoints;
  RelocationAddress& relocation;
  TextFetcher fetch;  // the directory service's answer
};

// The job writing `groupKey`'s products into `targetPath` (made by exportTargetPath).
ExportJob composeExportJob(std::string targetPath, const std::string& groupKey, PreparationOptions options,
                           const ExportJobSources& sources);

}  // namespace qm
