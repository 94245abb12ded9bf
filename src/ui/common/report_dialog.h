#pragma once
// A report too long for a message box: the counts on top, one line per item in a scrolling list,
// 复制 and 保存报告 beside 确定. It never grows past the screen it opens on.
#include <QDialog>
#include <QString>
#include <QStringList>

class QHBoxLayout;
class QLabel;
class QListWidget;

namespace qm {

class ReportDialog : public QDialog {
  Q_OBJECT
 public:
  ReportDialog(const QString& title, const QString& counts, const QStringList& lines, QWidget* parent = nullptr);

  // A further button before 确定; clicking it closes the dialog and exec() returns `result`
  // (确定 returns QDialog::Accepted, Esc and the frame's close QDialog::Rejected).
  void addButton(const QString& caption, int result);

  // The whole report as text: the counts, then the lines.
  QString reportText() const;

 private:
  void copyReport();
  void saveReport();

  QString counts_;
  QStringList lines_;
  QLabel* countsLabel_ = nullptr;
  QListWidget* list_ = nullptr;
  QHBoxLayout* buttons_ = nullptr;
};

}  // namespace qm
