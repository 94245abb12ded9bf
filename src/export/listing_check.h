#pragma once
// The check before an export: the products as the export would write them, looked over for what
// would block their upload (a banned word, a title over the limit, another shop's contacts or
// image-map links, SKU totals that contradict the item) and what deserves a look (a possible
// duplicate listing, shop values half set).
#include <string>
#include <vector>

#include "base/job_progress.h"
#include "base/stop_check.h"
#include "export/record_preparation.h"
#include "product/product_record.h"

namespace qm {

enum class FindingLevel { Block, Warn };

// One thing found: the product's number (empty for a finding about the rules themselves), the
// field by its column title, what is wrong, and the text it was found in.
struct ListingFinding {
  std::string number;
  std::string field;
  FindingLevel level = FindingLevel::Block;
  std::string problem;
  std::string original;

  bool operator==(const ListingFinding&) const = default;
};

struct ListingCheck {
  std::vector<ListingFinding> findings;
  std::size_t blocking = 0;
  std::size_t warnings = 0;
  bool stopped = false;
};

// What the check needs besides the products: the export's options, with the word list to look
// for (null: none) whatever the banned-word mode, and the folder of the group's stored pictures.
struct ListingCheckJob {
  PreparationOptions options;
  std::string pictureFolder;
};

// Checks `records` (numbered by `numbers`, in the same order). Banned words block unless the rules
// replace them. Linear in the products' size; a stop between products ends it early. The products
// checked so far of all go to `report` before each product and once all are checked.
ListingCheck checkListings(const std::vector<ProductRecord>& records, const std::vector<std::string>& numbers,
                           const ListingCheckJob& job, const StopCheck& stop, const ProgressReport& report = {});

// "编号<TAB>字段<TAB>问题<TAB>原文", the problem led by its level ("阻止:" or "提醒:"); TABs and
// line breaks inside a part become blanks.
std::string findingLine(const ListingFinding& finding);
// "阻止 N, 提醒 N".
std::string findingCounts(const ListingCheck& check);

}  // namespace qm
