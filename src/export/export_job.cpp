/*
 * Gathers what writeExportFile needs into one ExportJob. Paths, layout and options are settled
 * here, while the quoting is left as a call to be made during the writing.
 */
#include "export/export_job.h"

#include "base/app_paths.h"
#include "settings/settings.h"

namespace qm {

ExportJob composeExportJob(std::string targetPath, const std::string& groupKey, PreparationOptions options,
                           const ExportJobSources& sources) {
  ExportJob job;
  job.targetPath = std::move(targetPath);
  job.pictureSourceFolder = sources.paths.groupPictureFolder(groupKey);
  job.layout = sources.settings.outTb5 ? AssistantLayout::Layout5 : AssistantLayout::Older;
  job.options = std::move(options);
  // The members are captured one by one, so `sources` itself may be a temporary; `fetch` is
  // copied.
  job.quoting = [&relocation = sources.relocation, &endpoints = sources.endpoints, fetch = sources.fetch] {
    return relocation.quoting(endpoints, fetch);
  };
  return job;
}

}  // namespace qm
