#include "ui/export/listing_report_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/replace_file.h"
#include "ui/common/qt_interface_thread.h"

namespace qm {
namespace {

constexpr const char* kTitle = "发布前检查";
constexpr const char* kBlocked = "有阻止上传的问题, 改正后才能导出:";
constexpr const char* kClear = "没有阻止上传的问题:";

}  // namespace

QString ListingReportDialog::reportText(const ListingCheck& check) {
  QString text = QString::fromStdString(findingCounts(check)) + "\n";
  for (const ListingFinding& finding : check.findings) text += QString::fromStdString(findingLine(finding)) + "\n";
  return text;
}

ListingReportDialog::ListingReportDialog(const ListingCheck& check, bool offerExport, Desktop& desktop, QWidget* parent)
    : QDialog(parent), text_(reportText(check)), desktop_(desktop) {
  setObjectName("发布前检查报告");
  setWindowTitle(QString::fromUtf8(kTitle));
  resize(720, 420);
  auto* layout = new QVBoxLayout(this);
  auto* counts = new QLabel(QString::fromUtf8(check.blocking ? kBlocked : kClear) + " " +
                                QString::fromStdString(findingCounts(check)),
                            this);
  counts->setObjectName("检查计数");
  layout->addWidget(counts);
  auto* list = new QListWidget(this);
  list->setObjectName("检查结果");
  for (const ListingFinding& finding : check.findings) {
    QString line = QString::fromStdString(findingLine(finding));
    list->addItem(line.replace('\t', QStringLiteral("  |  ")));
  }
  layout->addWidget(list);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* copy = buttons->addButton(QStringLiteral("复制"), QDialogButtonBox::ActionRole);
  copy->setObjectName("复制");
  connect(copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(text_); });
  QPushButton* save = buttons->addButton(QStringLiteral("保存报告"), QDialogButtonBox::ActionRole);
  save->setObjectName("保存报告");
  connect(save, &QPushButton::clicked, this, &ListingReportDialog::saveReport);
  if (offerExport && check.blocking == 0) {
    QPushButton* anyway = buttons->addButton(QStringLiteral("仍然导出"), QDialogButtonBox::AcceptRole);
    anyway->setObjectName("仍然导出");
    connect(anyway, &QPushButton::clicked, this, &QDialog::accept);
  }
  QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
  cancel->setObjectName("取消");
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void ListingReportDialog::saveReport() {
  SaveFileRequest request;
  request.title = "保存检查报告";
  request.filterName = "文本文件";
  request.filterPattern = "*.txt";
  request.defaultExtension = ".txt";
  request.fileName = "发布前检查.txt";
  const std::optional<std::string> path = desktop_.chooseSaveFile(request);
  if (!path) return;
  const std::string failure = replaceFile(*path, text_.toStdString());
  Message message;
  message.text = failure.empty() ? "检查报告已保存到:" + *path : "检查报告没有保存:\r\n" + failure;
  message.title = "提示";
  message.icon = failure.empty() ? MessageIcon::Information : MessageIcon::Warning;
  desktop_.showMessage(message);
}

ListingReportChoice QtListingReportView::showListingReport(const ListingCheck& check, bool offerExport) {
  ListingReportChoice choice = ListingReportChoice::Cancel;
  runOnInterfaceThread([&] {
    ListingReportDialog dialog(check, offerExport, desktop_, owner_);
    if (dialog.exec() == QDialog::Accepted) choice = ListingReportChoice::ExportAnyway;
  });
  return choice;
}

}  // namespace qm
