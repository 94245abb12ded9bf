#pragma once
// The import of an assistant data package as the window runs it: into the group shown, never
// beside a download, an export or another import; the package read on the import worker with the
// count of product lines handled on its panel; then the report and the list refilled.
#include <functional>
#include <memory>
#include <string>

#include "base/busy_panel.h"
#include "base/desktop.h"
#include "base/error_log.h"
#include "base/job_slot.h"
#include "base/refusal_check.h"
#include "base/shared_text.h"
#include "base/stop_check.h"
#include "package/package_import.h"

namespace qm {

class ProductList;
struct AppPaths;

inline constexpr const char* kImportPackageCaption = "导入淘宝助理数据包";


// What became of a request to import.
enum class ImportStart {
  Started,
  NoGroup,       // no group is shown, or "所有分组", which holds no products of its own
  OtherWork,     // a download, an export or an import runs
  NoFileChosen,  // the file dialog was cancelled
  NoThread,      // the worker could not start
};

struct ImportContext {
  ProductStore& store;
  ErrorLog& log;
  ProductList& list;
  const SharedText& currentGroupKey;
  const AppPaths& paths;
  Desktop& desktop;
  std::shared_ptr<BusyPanel> progress;  // the run holds it: the window may go while it goes on
  JobSlot& slot;                        // the import's own
  RefusalCheck refusal;                 // why no import may start now: a long job beside it
};

// The menu entry: checks the group and the other work (saying why it refuses), asks for the file
// and starts the import on the worker. Interface thread.
ImportStart startImport(const ImportContext& context);

// The import itself, on its slot's thread: the package into `job`'s group, the count of lines
// reported to the slot, then the list refilled and the report shown.
void runImport(const ImportContext& context, const ImportJob& job, const JobRun& run);
// The panel's face of the import's counts: at most ten lines a second, the first at once and the
// last always.
JobSlot::Face importProgressFace(std::shared_ptr<BusyPanel> panel);

// The panel's 停止: the import ends before its next product; the products stored stay.
void stopImport(const ImportContext& context);

// The panel's text while the file is read and its lines counted.
inline constexpr const char* kImportReading = "正在读取数据包...";
// The panel's text once `done` of the file's `total` product lines are handled, `failed` of them
// failed or skipped: the counts first.
std::string importProgressText(std::size_t done, std::size_t total, std::size_t failed);

}  // namespace qm
