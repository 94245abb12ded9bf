/*
 * Derives the counts, the retry list and the pasted order from the entries and the lines set
 * aside, computing them anew on each call. The retry list walks the merged order, so it follows
 * the paste and not the two source lists.
 */
#include "acquisition/run_summary.h"

#include <algorithm>

namespace qm {

RunCounts RunSummary::counts() const {
  RunCounts counts;
  for (const ItemReport& item : items) {
    switch (tallyOf(item.outcome.fate)) {
      case OutcomeTally::Success:
        ++counts.succeeded;
        break;
      case OutcomeTally::Duplicate:
        ++counts.duplicates;
        break;
      case OutcomeTally::Failure:
        ++counts.failed;
        break;
    }
  }
  // A line that repeats another names that line's number, above zero; zero marks a line that is no
  // item address.
  for (const SetAsideLine& line : setAside) ++(line.sameAsLine > 0 ? counts.duplicates : counts.skippedLines);
  return counts;
}

std::vector<std::string> RunSummary::retryLines() const {
  std::vector<std::string> lines;
  for (const PastedLineReport& line : linesInOrder()) {
    if (line.item && isFailure(line.item->outcome)) lines.push_back(line.item->entry.shownAddress);
    if (line.setAside && line.setAside->sameAsLine == 0) lines.push_back(line.setAside->text);
  }
  return lines;
}

std::vector<PastedLineReport> RunSummary::linesInOrder() const {
  std::vector<PastedLineReport> lines;
  lines.reserve(items.size() + setAside.size());
  // The reports point into the summary's own vectors, so adding or removing elements there can
  // leave them dangling.
  for (const ItemReport& item : items) lines.push_back({item.entry.lineNumber, &item, nullptr});
  for (const SetAsideLine& line : setAside) lines.push_back({line.lineNumber, nullptr, &line});
  std::stable_sort(lines.begin(), lines.end(),
                   [](const PastedLineReport& a, const PastedLineReport& b) { return a.lineNumber < b.lineNumber; });
  return lines;
}

std::string setAsideStatus(const SetAsideLine& line) {
  if (line.sameAsLine == 0) return "跳过:不是商品地址";
  return "重复:同第 " + std::to_string(line.sameAsLine) + " 行";
}

std::string endingText(RunEnding ending) {
  switch (ending) {
    case RunEnding::Completed:
      return {};
    case RunEnding::StoppedKept:
      return "已停止: 已下载的商品已保存";
    case RunEnding::StoppedDiscarded:
      return "已停止: 未保存的商品已放弃";
  }
  return {};
}

}  // namespace qm
