#pragma once
// The report of the check before publishing: the counts on top, one row per finding in a list
// that scrolls, 复制 and 保存报告, and 仍然导出 (only when offered and nothing blocks) or 取消.
#include <QDialog>

#include "base/desktop.h"
#include "export/listing_report_view.h"

class QPushButton;

namespace qm {

class ListingReportDialog : public QDialog {
  Q_OBJECT
 public:
  ListingReportDialog(const ListingCheck& check, bool offerExport, Desktop& desktop, QWidget* parent);

  // The report as text: the counts, then one line per finding.
  static QString reportText(const ListingCheck& check);

 private:
  void saveReport();

  const QString text_;
  Desktop& desktop_;
};

// The window's side of the check before an export: the dialog shown on the interface thread.
class QtListingReportView : public ListingReportView {
 public:
  QtListingReportView(Desktop& desktop, QWidget* owner) : desktop_(desktop), owner_(owner) {}
  ListingReportChoice showListingReport(const ListingCheck& check, bool offerExport) override;

 private:
  Desktop& desktop_;
  QWidget* owner_;
};

}  // namespace qm
