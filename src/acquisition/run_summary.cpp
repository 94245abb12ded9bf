#include "acquisition/run_summary.h"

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
  counts.skippedLines = static_cast<int>(skippedLines.size());
  return counts;
}

std::vector<std::string> RunSummary::retryLines() const {
  std::vector<std::string> lines;
  for (const ItemReport& item : items)
    if (isFailure(item.outcome)) lines.push_back(item.entry.shownAddress);
  lines.insert(lines.end(), skippedLines.begin(), skippedLines.end());
  return lines;
}

std::string countsLine(const RunCounts& counts) {
  return "成功 " + std::to_string(counts.succeeded) + ", 重复 " + std::to_string(counts.duplicates) + ", 失败 " +
         std::to_string(counts.failed) + ", 跳过 " + std::to_string(counts.skippedLines);
}

std::string progressLine(std::size_t done, std::size_t total, std::size_t failed) {
  return "已完成 " + std::to_string(done) + " / " + std::to_string(total) + ", 失败 " + std::to_string(failed);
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
