#include "copy_run.h"

#include <chrono>
#include <thread>

#include "app/download_job.h"
#include "base/replace_file.h"
#include "console_desktop.h"
#include "console_panel.h"
#include "group_run.h"

namespace qm::cli {
namespace {

constexpr int kStopPollMs = 50;

// A field of a report line: whatever a service or a system said, it stays on its line.
std::string oneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return text;
}

// One line per pasted line that is not blank, in the order pasted.
void printReport(const RunSummary& summary, std::ostream& out) {
  for (const PastedLineReport& line : summary.linesInOrder()) {
    if (line.setAside) {
      out << "-\t" << oneLine(line.setAside->text) << "\t" << setAsideStatus(*line.setAside) << "\n";
      continue;
    }
    const ItemReport& item = *line.item;
    const OutcomeText text = describeOutcome(item.outcome);
    out << (item.row < 0 ? std::string("-") : std::to_string(item.row + 1)) << "\t" << oneLine(item.entry.shownAddress)
        << "\t" << oneLine(text.status);
    const bool tellMore = isFailure(item.outcome) || !item.outcome.notes.empty();
    if (tellMore && text.detail != text.status) out << "\t" << oneLine(text.detail);
    out << "\n";
  }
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
  if (std::string problem = openRunForGroup(state, desktop, options.groupKey); !problem.empty()) {
    err << "quillmark-cli: " << problem << "\n";
    return kCopySetupError;
  }
  if (std::string refusal = startCheckMessage(addresses, state.endpoints.tmallDomain); !refusal.empty()) {
    err << "quillmark-cli: " << refusal << "\n";
    return kCopySetupError;
  }

  state.settings.load();
  state.currentGroupKey.set(options.groupKey);
  state.productList.fill(ProductFilter{options.groupKey});  // the ids a fetch finds duplicates among
  ConsolePanel panel(interrupts);
  PoolGuardedRows guardedRows(panel);
  const std::shared_ptr<DownloadRun> run = composeDownloadRun(state, panel, fetchFactory(state, guardedRows), 0);
  if (startDownload(state, panel, run, addresses) != JobStart::Started) {
    err << "quillmark-cli: 无法启动下载: 系统不能创建新的线程\n";
    return kCopySetupError;
  }
  JobSlot& slot = state.jobs.slot(LongJob::Download);
  bool stopped = false;
  while (slot.running()) {
    const int interrupted = interrupts ? interrupts() : 0;
    if (!stopped && interrupted > 0) {
      stopped = true;
      stopDownload(state);  // the items being fetched finish
    }
    // A second interrupt gives up what is not stored: the items being fetched end now.
    if (interrupted > 1) state.run.abandonFetches = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(kStopPollMs));
  }

  const RunSummary summary = run->summary();
  if (summary.items.empty() && summary.setAside.empty() && !stopped) {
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
