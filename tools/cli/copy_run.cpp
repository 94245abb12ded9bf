#include "copy_run.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/startup_steps.h"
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

// The row's last word: a duplicate stays one though saving it at once then fails.
struct Verdict {
  std::string status;
  bool ok = false;
  bool duplicate = false;
};

Verdict verdictFor(const ItemOutcome& outcome, const ConsolePanel& panel) {
  if (outcome.row < 0) return {"未开始", false, false};
  const std::vector<std::string> statuses = panel.statuses(outcome.row);
  if (std::find(statuses.begin(), statuses.end(), download_text::kDuplicate) != statuses.end())
    return {download_text::kDuplicate, true, true};
  if (outcome.stored == true) return {download_text::kSaved, true, false};
  // The fetch's own last word tells why nothing was stored, unless the fetch itself went well.
  std::string fetchStatus = statuses.front();
  for (const std::string& status : statuses)
    if (status != download_text::kSaved && status != download_text::kSaveFailed) fetchStatus = status;
  const bool fetched = fetchStatus == download_text::kFetched;
  return {fetched && outcome.stored ? download_text::kSaveFailed : fetchStatus, false, false};
}

}  // namespace

int copyItems(const CopyOptions& options, const std::string& addresses, const CopyFetchFactory& fetchFactory,
              const std::function<bool()>& stopAsked, std::ostream& out, std::ostream& err) {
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

  ConsolePanel panel;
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
    if (!stopped && stopAsked && stopAsked()) {
      stopped = true;
      run.stop();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kStopPollMs));
  }
  runThread.join();

  const std::vector<ItemOutcome> outcomes = run.outcomes();
  if (outcomes.empty() && !stopped) {
    err << "quillmark-cli: " << download_text::kNoItems << "\n";
    return kCopySetupError;
  }
  int saved = 0, duplicates = 0, failed = 0;
  for (const ItemOutcome& outcome : outcomes) {
    const Verdict verdict = verdictFor(outcome, panel);
    out << (outcome.row < 0 ? std::string("-") : std::to_string(outcome.row + 1)) << "\t" << outcome.entry.shownAddress
        << "\t" << verdict.status << "\n";
    (verdict.duplicate ? duplicates : verdict.ok ? saved : failed) += 1;
  }
  out << "共 " << outcomes.size() << " 件商品: " << download_text::kSaved << " " << saved << ", " << download_text::kDuplicate << " "
      << duplicates << ", 未保存 " << failed << "\n";
  return failed == 0 ? kCopyAllStored : kCopySomeFailed;
}

}  // namespace qm::cli
