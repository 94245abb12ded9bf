#pragma once
// The end of a download run as the seller reads it: every entry with its outcome, the pasted
// lines set aside (no item address, or an item another line lists), how the run ended, and the
// counts the faces show. Every pasted line that is not blank is in exactly one count.
#include <string>
#include <vector>

#include "acquisition/item_list.h"
#include "base/run_counts.h"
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

// One pasted line that is not blank, as the run ends: an entry's report or a line set aside.
struct PastedLineReport {
  int lineNumber = 0;
  const ItemReport* item = nullptr;
  const SetAsideLine* setAside = nullptr;
};

struct RunSummary {
  std::string groupKey;
  std::vector<ItemReport> items;
  std::vector<SetAsideLine> setAside;
  RunEnding ending = RunEnding::Completed;

  RunCounts counts() const;
  // The addresses to try again, in the order pasted: every failed entry's and every line that
  // was no item address.
  std::vector<std::string> retryLines() const;
  // Every pasted line that is not blank, in the order pasted; valid while the summary is.
  std::vector<PastedLineReport> linesInOrder() const;
};

// The status of a line set aside: "跳过:不是商品地址" or "重复:同第 N 行".
std::string setAsideStatus(const SetAsideLine& line);

// What a stop did with the fetched products, empty for a completed run.
std::string endingText(RunEnding ending);

}  // namespace qm
