#include "package/import_run.h"

#include "base/progress_throttle.h"

#include "base/app_paths.h"
#include "groups/group_tree.h"
#include "productlist/product_list.h"

namespace qm {
namespace {

void tell(Desktop& desktop, const std::string& text, MessageIcon icon) {
  desktop.showMessage({.text = text, .title = "提示", .icon = icon});
}

// The group an import may fill: the one shown, unless none is or it is the root.
bool holdsProducts(const std::string& groupKey) { return !groupKey.empty() && groupKey != kRootGroupName; }

}  // namespace

std::string importProgressText(std::size_t done, std::size_t total, std::size_t failed) {
  return progressLine(done, total, failed) + "\n正在导入数据包";
}

ImportStart startImport(const ImportContext& context) {
  const std::string groupKey = context.currentGroupKey.get();
  if (!holdsProducts(groupKey)) {
    tell(context.desktop, kRootGroupHoldsNoProducts, MessageIcon::Warning);
    return ImportStart::NoGroup;
  }
  const auto refusedForOtherWork = [&] {
    const std::optional<std::string> refusal = refusalNow(context.refusal);
    if (refusal) tell(context.desktop, *refusal, MessageIcon::Warning);
    return refusal.has_value();
  };
  if (refusedForOtherWork()) return ImportStart::OtherWork;
  const std::optional<std::string> file = context.desktop.chooseOpenFile(
      {.title = kImportPackageCaption, .filterName = "淘宝助理数据包", .filterPattern = "*.csv"});
  if (!file) return ImportStart::NoFileChosen;
  if (refusedForOtherWork()) return ImportStart::OtherWork;  // one may have begun while the dialog was open
  const ImportJob job{*file, groupKey, context.paths.groupPictureFolder(groupKey)};
  context.progress->showWithText(kImportReading);
  const JobStart started = context.slot.start([context, job](const JobRun& run) { runImport(context, job, run); },
                                              importProgressFace(context.progress));
  if (started == JobStart::Started) return ImportStart::Started;
  context.progress->hideWithText({});
  tell(context.desktop, "无法启动导入: 系统不能创建新的线程", MessageIcon::Error);
  return ImportStart::NoThread;
}

JobSlot::Face importProgressFace(std::shared_ptr<BusyPanel> panel) {
  // A large package must not flood the interface thread; the first line shows at once, so that
  // the seller sees it move.
  return throttledFace([panel = std::move(panel)](const JobProgress& progress) {
    panel->showWithText(importProgressText(progress.done, progress.total, progress.failed));
  });
}

void runImport(const ImportContext& context, const ImportJob& job, const JobRun& run) {
  const StopCheck stop = run.stopCheck();
  const ImportSummary summary =
      importPackage(context.store, context.log, job, stop, [&](const ImportSummary& soFar, std::size_t total) {
        if (isStopped(stop)) return;  // a stop's own text stays
        const RunCounts counts = soFar.counts();
        run.report({soFar.lines.size(), total, static_cast<std::size_t>(counts.failed + counts.skippedLines)});
      });
  // The list shows the group of the moment, which need not be the one imported into.
  const std::string shown = context.currentGroupKey.get();
  if (holdsProducts(shown)) context.list.fill({shown, context.list.orderOf(shown)});
  context.progress->hideWithText({});
  context.desktop.showReport({.title = "提示",
                              .counts = importHeadline(summary),
                              .lines = summary.fileProblem.empty() ? importReportLines(summary) : std::vector<std::string>{},
                              .icon = summary.allWell() ? MessageIcon::Information : MessageIcon::Warning});
}

void stopImport(const ImportContext& context) {
  if (!context.slot.running()) return;
  context.slot.requestStop();
  context.progress->showWithText("正在停止: 当前商品保存后停止...");
}

}  // namespace qm
