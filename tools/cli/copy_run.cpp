#include "copy_run.h"

#include <chrono>
#include <thread>

#include "app/startup_steps.h"
#include "base/replace_file.h"
#include "console_desktop.h"
#include "console_panel.h"

namespace qm::cli {
namespace {

constexpr int kStopPollMs = 50;

bool groupExists(const GroupTree& tree, const std::string& key) {
  for (int i = 1; i < tree.count(); ++i)  // 0 is "所有分组", which holds no products of its own
    if (tree.groupKey(i) == key) return true;
  return false;
}

// Opens what a run needs in the run directory. Empty on success, else the reason.
std::string prepare(ProcessState& state, Desktop& desktop, const std::string& groupKey) {
  if (groupKey == kRootGroupName) return std::string("\"") + kRootGroupName + "\" 不能保存商品, 请选择一个分组";
  if (std::string problem = checkDirectoryWritable(state.paths.runDirectory); !problem.empty()) return problem;
  startup::writeDatabaseIfMissing(state, desktop);
  startup::loadGroupTree(state, desktop);
  startup::addDefaultGroupsIfEmpty(state);
  if (!groupExists(state.groupTree, groupKey)) return "分组 \"" + groupKey + "\" 不在 Category.sdb 中";
  if (std::optional<Message> failure = state.productStore.open()) return failure->text;
  state.settings.load();
  state.currentGroupKey.set(groupKey);
  state.productList.fill(ProductFilter{groupKey});  // the ids a fetch finds duplicates among
  return {};
}

void printReport(const RunSummary& summary, std::ostream& out) {
  for (const ItemReport& item : summary.items) {
    const OutcomeText text = describeOutcome(item.outcome);
    out << (item.row < 0 ? std::string("-") : std::to_string(item.row + 1)) << "\t" << item.entry.shownAddress << "\t"
        << text.status;
    if (isFailure(item.outcome) && text.detail != text.status) out << "\t" << text.detail;
    out << "\n";
  }
  for (const std::string& line : summary.skippedLines) out << "-\t" << line << "\t跳过:不是商品地址\n";
  if (const std::string ending = endingText(summary.ending); !ending.empty()) out << ending << "\n";
  out << countsLine(summary.counts()) << "\n";
}

// The failed and skipped addresses, one per line, ready for --file. False when the file could
// not be written.
bool writeRetryFile(const std::string& file, const RunSummary& summary) {
  std::string text;
  for (const std::string& line : summary.retryLines()) text += line + "\n";
  return replaceFile(file, text).empty();
}

}  // namespace

int copyItems(const CopyOptions& options, const std::string& addresses, const CopyFetchFactory& fetchFactory,
              const std::function<int()>& interrupts, std::ostream& out, std::ostream& err) {
  ConsoleDesktop desktop;
  ProcessState state(AppPaths::fromRunDirectory(options.runDirectory));
  if (std::string problem = prepare(state, desktop, options.groupKey); !problem.empty()) {
    err << "quillmark-cli: " << problem << "\n";
    return kCopySetupError;
  }
  if (std::string refusal = startCheckMessage(addresses, state.endpoints.tmallDomain); !refusal.empty()) {
    err << "quillmark-cli: " << refusal << "\n";
    return kCopySetupError;
  }

  ConsolePanel panel(interrupts);
  PoolGuardedRows guardedRows(panel);
  const std::shared_ptr<const Settings> settings = state.settings.record();
  DownloadRunSetup setup{.threads = settings->thread,
                         .saveAtOnce = settings->onSaveData,
                         .groupKey = options.groupKey,
                         .itemListFile = state.paths.itemListFile,
                         .settleMs = 0};
  DownloadRun run({panel, state.workerLock, state.productStore, state.errorLog, state.productList, state.run}, setup,
                  fetchFactory(state, guardedRows));
  state.run.downloading = true;
  std::atomic<bool> finished{false};
  std::thread runThread([&] {
    run.run(addresses);
    finished = true;
  });
  bool stopped = false;
  while (!finished) {
    if (!stopped && interrupts && interrupts() > 0) {
      stopped = true;
      run.stop();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kStopPollMs));
  }
  runThread.join();

  const RunSummary summary = run.summary();
  if (summary.items.empty() && summary.skippedLines.empty() && !stopped) {
    err << "quillmark-cli: " << download_text::kNoItems << "\n";
    return kCopySetupError;
  }
  printReport(summary, out);
  if (!options.failedFile.empty() && !writeRetryFile(options.failedFile, summary)) {
    err << "quillmark-cli: 无法写入 " << options.failedFile << "\n";
    return kCopySomeFailed;
  }
  return summary.counts().allWell() ? kCopyAllStored : kCopySomeFailed;
}

}  // namespace qm::cli
