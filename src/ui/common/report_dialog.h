#pragma once
// A report too long for a message box: the counts on top, one line per item in a scrolling list,
// 复制 and 保存报告 beside 确定. It never grows past the screen it opens on.
#include <QDialog>
#include <QString>
#include <QStringList>

class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;

namespace qm {

class ReportDialog : public QDialog {
  Q_OBJECT
 public:
  ReportDialog(const QString& title, const QString& counts, const QStringList& lines, QWidget* parent = nullptr);

  // A further button before 确定, named by its caption; clicking it closes the dialog and exec()
  // returns `result` (确定 returns QDialog::Accepted, Esc and the frame's close QDialog::Rejected).
  void addButton(const QString& caption, int result);

  // Gives the closing button another caption and answer, e.g. 取消 for a report that asks.
  void setCloseButton(const QString& caption, int result);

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
  QPushButton* close_ = nullptr;
  int closeResult_ = QDialog::Accepted;
};

}  // namespace qm
