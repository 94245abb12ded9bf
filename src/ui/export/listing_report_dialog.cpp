/*
 * Turns the result of a listing check into a modal dialog and returns the choice made in it. The
 * dialog runs on the interface thread and writes `choice` by reference, so the caller is held
 * until it closes.
 */
#include "ui/export/listing_report_dialog.h"

#include <QStringList>

#include "ui/common/qt_interface_thread.h"
#include "ui/common/report_dialog.h"

namespace qm {
namespace {

constexpr const char* kTitle = "发布前检查";
constexpr const char* kBlocked = "有阻止上传的问题, 改正后才能导出:";
constexpr const char* kClear = "没有阻止上传的问题:";

QString countsText(const ListingCheck& check) {
  return QString::fromUtf8(check.blocking ? kBlocked : kClear) + " " + QString::fromStdString(findingCounts(check));
}

QStringList findingLines(const ListingCheck& check) {
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(check.findings.size()));
  for (const ListingFinding& finding : check.findings) {
    QString line = QString::fromStdString(findingLine(finding));
    // A tab separates the parts of a finding; "a\tb" is shown as "a  |  b" in its single row.
    lines << line.replace('\t', QStringLiteral("  |  "));
  }
  return lines;
}

}  // namespace

ListingReportChoice QtListingReportView::showListingReport(const ListingCheck& check, bool offerExport) {
  // Cancel is the starting value, so however the dialog ends, only Accepted lets the export go on.
  ListingReportChoice choice = ListingReportChoice::Cancel;
  runOnInterfaceThread([&] {
    ReportDialog dialog(QString::fromUtf8(kTitle), countsText(check), findingLines(check), owner_);
    dialog.setObjectName(QStringLiteral("发布前检查报告"));
    if (offerExport && check.blocking == 0) dialog.addButton(QStringLiteral("仍然导出"), QDialog::Accepted);
    dialog.setCloseButton(QStringLiteral("取消"), QDialog::Rejected);
    if (dialog.exec() == QDialog::Accepted) choice = ListingReportChoice::ExportAnyway;
  });
  return choice;
}

}  // namespace qm
