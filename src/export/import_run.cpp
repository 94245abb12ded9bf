#include "export/import_run.h"

#include <chrono>

#include "base/app_paths.h"
#include "groups/group_tree.h"
#include "productlist/product_list.h"

namespace qm {
namespace {

// The panel follows the count this often at most, so that a large package does not flood the
// interface thread with updates.
constexpr std::chrono::milliseconds kProgressPeriod{100};

const char* otherWorkText(LongWork work) {
  switch (work) {
    case LongWork::Download: return "正在下载商品, 请等下载结束后再导入数据包";
    case LongWork::Export: return "正在导出商品文件, 请等导出结束后再导入数据包";
    case LongWork::Import: return "正在导入数据包, 请等这次导入结束";
    case LongWork::None: break;
  }
  return "";
}

void tell(Desktop& desktop, const std::string& text, MessageIcon icon) {
  desktop.showMessage({.text = text, .title = "提示", .icon = icon});
}

// The group an import may fill: the one shown, unless none is or it is the root.
bool holdsProducts(const std::string& groupKey) { return !groupKey.empty() && groupKey != kRootGroupName; }

}  // namespace

std::string importProgressText(std::size_t lines) {
  return "正在导入数据包: 已处理 " + std::to_string(lines) + " 行商品";
}

ImportStart startImport(const ImportContext& context) {
  const std::string groupKey = context.currentGroupKey.get();
  if (!holdsProducts(groupKey)) {
    tell(context.desktop, kRootGroupHoldsNoProducts, MessageIcon::Warning);
    return ImportStart::NoGroup;
  }
  const auto refusedForOtherWork = [&] {
    const LongWork running = context.longWork ? context.longWork() : LongWork::None;
    if (running != LongWork::None) tell(context.desktop, otherWorkText(running), MessageIcon::Warning);
    return running != LongWork::None;
  };
  if (refusedForOtherWork()) return ImportStart::OtherWork;
  const std::optional<std::string> file = context.desktop.chooseOpenFile(
      {.title = kImportPackageCaption, .filterName = "淘宝助理数据包", .filterPattern = "*.csv"});
  if (!file) return ImportStart::NoFileChosen;
  if (refusedForOtherWork()) return ImportStart::OtherWork;  // one may have begun while the dialog was open
  const ImportJob job{*file, groupKey, context.paths.groupPictureFolder(groupKey)};
  context.progress->showWithText(importProgressText(0));
  const bool started = context.worker.start(
      [context, job, &worker = context.worker](std::intptr_t) {
        runImport(context, job, [&worker] { return worker.stopRequested(); });
      },
      0);
  if (started) return ImportStart::Started;
  context.progress->hideWithText({});
  tell(context.desktop, "无法启动导入: 系统不能创建新的线程", MessageIcon::Error);
  return ImportStart::NoThread;
}

void runImport(const ImportContext& context, const ImportJob& job, const StopCheck& stop) {
  auto lastShown = std::chrono::steady_clock::now();
  const ImportSummary summary =
      importPackage(context.store, context.log, job, stop, [&](std::size_t lines) {
        // The first line shows at once, so that the seller sees the import move.
        const auto now = std::chrono::steady_clock::now();
        if ((lines != 1 && now - lastShown < kProgressPeriod) || isStopped(stop)) return;  // a stop's own text stays
        lastShown = now;
        context.progress->showWithText(importProgressText(lines));
      });
  // The list shows the group of the moment, which need not be the one imported into.
  const std::string shown = context.currentGroupKey.get();
  if (holdsProducts(shown)) context.list.fill({shown, context.list.orderOf(shown)});
  context.progress->hideWithText({});
  tell(context.desktop, importSummaryText(summary), summary.allWell() ? MessageIcon::Information : MessageIcon::Warning);
}

void stopImport(const ImportContext& context) {
  if (!context.worker.running()) return;
  context.worker.requestStop();
  context.progress->showWithText("正在停止: 当前商品保存后停止...");
}

}  // namespace qm
