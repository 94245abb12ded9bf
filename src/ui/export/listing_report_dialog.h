#pragma once
// The report of the check before publishing, in the window's report dialog: the counts on top,
// one row per finding, and 仍然导出 (only when offered and nothing blocks) or 取消.
#include "export/listing_report_view.h"

class QWidget;

namespace qm {

// The window's side of the check before an export: the dialog shown on the interface thread.
class QtListingReportView : public ListingReportView {
 public:
  explicit QtListingReportView(QWidget* owner) : owner_(owner) {}
  ListingReportChoice showListingReport(const ListingCheck& check, bool offerExport) override;

 private:
  QWidget* owner_;
};

}  // namespace qm
