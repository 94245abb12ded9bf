#pragma once
// The end of a download run as the seller reads it: every entry with its outcome, the pasted
// lines that were no item address, how the run ended, and the counts the faces show.
#include <string>
#include <vector>

#include "acquisition/item_list.h"
#include "acquisition/item_outcome.h"

namespace qm {

// One entry of the run and what became of it.
struct ItemReport {
  ItemEntry entry;
  int row = -1;  // its progress row; -1 when it never began
  ItemOutcome outcome;
};

enum class RunEnding {
  Completed,         // every entry was processed
  StoppedKept,       // stopped; what was fetched was stored
  StoppedDiscarded,  // stopped; what was fetched but not yet stored was dropped
};

struct RunCounts {
  int succeeded = 0;
  int duplicates = 0;
  int failed = 0;
  int skippedLines = 0;
  bool allWell() const { return failed == 0 && skippedLines == 0; }
};

struct RunSummary {
  std::string groupKey;
  std::vector<ItemReport> items;
  std::vector<std::string> skippedLines;
  RunEnding ending = RunEnding::Completed;

  RunCounts counts() const;
  // The addresses to try again: every failed entry's, then every skipped line, in order.
  std::vector<std::string> retryLines() const;
};

// "成功 N, 重复 N, 失败 N, 跳过 N"
std::string countsLine(const RunCounts& counts);
// A long job's progress as the seller reads it, counts first: "已完成 120 / 300, 失败 3".
std::string progressLine(std::size_t done, std::size_t total, std::size_t failed);
// What a stop did with the fetched products, empty for a completed run.
std::string endingText(RunEnding ending);

}  // namespace qm
