/*
 * Shows a report in a scrolling list and lets the user copy or save all of it. The constructor
 * keeps the counts and lines beside the widgets, and reportText() joins them for both copying and
 * saving, so the list's selection has no effect on either. Callers may add buttons or change the
 * closing one before exec(), whose result tells which button was clicked.
 */
#include "ui/common/report_dialog.h"

#include <QClipboard>
#include <algorithm>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "base/replace_file.h"

namespace qm {
namespace {

constexpr int kPreferredWidth = 720;
constexpr int kPreferredHeight = 520;
constexpr int kScreenMargin = 80;  // room for the system's own bars and the dialog's frame

// The dialog's size on the screen of `parent` (or the primary one): the preferred size, or less.
QSize fittedSize(const QWidget* parent) {
  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  if (!screen) return {kPreferredWidth, kPreferredHeight};
  const QRect room = screen->availableGeometry();
  // Each side is limited separately: on a free area of 800 x 480 the dialog becomes 720 x 400,
  // keeping its full width. With no screen at all the preferred size is used.
  return {std::min(kPreferredWidth, room.width() - kScreenMargin), std::min(kPreferredHeight, room.height() - kScreenMargin)};
}

}  // namespace

ReportDialog::ReportDialog(const QString& title, const QString& counts, const QStringList& lines, QWidget* parent)
    : QDialog(parent), counts_(counts), lines_(lines) {
  setObjectName(QStringLiteral("报告"));
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  countsLabel_ = new QLabel(counts, this);
  countsLabel_->setObjectName(QStringLiteral("报告统计"));
  countsLabel_->setWordWrap(true);
  countsLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  countsLabel_->setStyleSheet(QStringLiteral("font-weight: bold;"));
  layout->addWidget(countsLabel_);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("报告内容"));
  list_->addItems(lines);
  list_->setWordWrap(true);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The stretch of 1 gives the list all the spare height, so the counts and buttons keep theirs
  // when the dialog grows.
  layout->addWidget(list_, 1);

  buttons_ = new QHBoxLayout;
  auto* copy = new QPushButton(QStringLiteral("复制"), this);
  copy->setObjectName(QStringLiteral("复制报告"));
  copy->setToolTip(QStringLiteral("把整份报告复制到剪贴板"));
  auto* save = new QPushButton(QStringLiteral("保存报告"), this);
  save->setObjectName(QStringLiteral("保存报告"));
  save->setToolTip(QStringLiteral("把整份报告保存成文本文件"));
  close_ = new QPushButton(QStringLiteral("确定"), this);
  close_->setObjectName(QStringLiteral("确定"));
  close_->setDefault(true);
  buttons_->addWidget(copy);
  buttons_->addWidget(save);
  buttons_->addStretch(1);
  buttons_->addWidget(close_);
  layout->addLayout(buttons_);
  connect(copy, &QPushButton::clicked, this, &ReportDialog::copyReport);
  connect(save, &QPushButton::clicked, this, &ReportDialog::saveReport);
  // Reads closeResult_ at the click, not now, so a later setCloseButton still takes effect.
  connect(close_, &QPushButton::clicked, this, [this] { done(closeResult_); });
  resize(fittedSize(parent));
}

// Relies on the closing button being the last item of the row. The row starts with four items
// (copy, save, stretch, close), so the first added button goes in at index 3 and the next at index
// 4.
void ReportDialog::addButton(const QString& caption, int result) {
  auto* button = new QPushButton(caption, this);
  button->setObjectName(caption);
  // Before 确定, after the ones added earlier.
  buttons_->insertWidget(buttons_->count() - 1, button);
  connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
}

// Changes only the button's own answer; Esc and the frame's close still give QDialog::Rejected.
// The object name follows the caption, so a lookup by the old name no longer finds the button.
void ReportDialog::setCloseButton(const QString& caption, int result) {
  close_->setText(caption);
  close_->setObjectName(caption);
  closeResult_ = result;
}

// Ends with a line break even when there are no lines: counts "2" with lines "a" and "b" give
// "2\na\nb\n".
QString ReportDialog::reportText() const {
  QString text = counts_;
  for (const QString& line : lines_) text += QStringLiteral("\n") + line;
  return text + QStringLiteral("\n");
}

void ReportDialog::copyReport() { QGuiApplication::clipboard()->setText(reportText()); }

// Saved as UTF-8 text with Windows line ends, as a seller's text editor reads it, through the one
// safe replace: a failure leaves any earlier file whole, and a link at the name is refused.
void ReportDialog::saveReport() {
  const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("保存报告"),
                                                    QDir::home().filePath(windowTitle() + QStringLiteral(".txt")),
                                                    QStringLiteral("文本文件 (*.txt)"));
  // An empty path means the user cancelled, so nothing is written or reported.
  if (path.isEmpty()) return;
  QString text = reportText();
  text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  const QByteArray bytes = text.toUtf8();
  // The view points into bytes, which must outlive the call; the size is passed along, so no
  // terminator is needed. An empty result means success, anything else is the text shown to the
  // user.
  const std::string failure = replaceFile(path.toStdString(), std::string_view(bytes.constData(), bytes.size()));
  if (!failure.empty()) {
    QMessageBox::warning(this, QStringLiteral("保存报告"), QStringLiteral("报告没有保存:\n") + QString::fromStdString(failure));
    return;
  }
  QMessageBox::information(this, QStringLiteral("保存报告"), QStringLiteral("报告已保存到:\n") + path);
}

}  // namespace qm
