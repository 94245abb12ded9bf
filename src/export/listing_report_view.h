#pragma once
// Where the window shows the check before an export: the counts, the findings, and the choice to
// export anyway (offered only when nothing blocks) or to cancel.
#include "export/listing_check.h"

namespace qm {

enum class ListingReportChoice { ExportAnyway, Cancel };

class ListingReportView {
 public:
  virtual ~ListingReportView() = default;
  // Shows `check` until the seller closes it; called from the export's worker. With
  // `offerExport` false, or while something blocks, the only answer is Cancel.
  virtual ListingReportChoice showListingReport(const ListingCheck& check, bool offerExport) = 0;
};

}  // namespace qm
