/*
 * Drives the download panel: a press of the start button is checked and handed to startDownload
 * along with this object, and the run then reports back through the overriding methods. Those that
 * touch widgets copy their arguments into a closure and queue it with write(), while
 * askSaveFetched answers its caller directly. The start button's caption doubles as the running
 * flag, because pressStartButton compares it with kStart. At the end of a run showSummary fills
 * the result bar and retryLines_, which the bar's buttons read until hideSummary empties them.
 */
#include "ui/download/download_panel_view.h"

#include "app/download_job.h"

#include <QApplication>
#include <QColor>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>

#include "acquisition/item_list.h"
#include "ui/common/qt_interface_thread.h"
#include "ui/common/qt_widget_placement.h"
#include "ui/common/tool_tip_now.h"

namespace qm {
namespace {

constexpr int kStatusColumn = 2;
const QColor kFailureColour(0xc0, 0x10, 0x10);

QString qt(const std::string& text) { return QString::fromStdString(text); }

// The mark of a failed row: a red cross, drawn so that it shows whatever fonts are installed.
QIcon failureIcon() {
  QPixmap picture(16, 16);
  // A new QPixmap holds undefined pixels, so it is cleared before anything is drawn on it.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(kFailureColour, 2.5, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(4, 4), QPointF(12, 12));
  painter.drawLine(QPointF(12, 4), QPointF(4, 12));
  return QIcon(picture);
}

// Colours as many columns as the item has texts, so the row must be built with all its columns
// before it is marked.
void markFailed(QTreeWidgetItem* item) {
  item->setIcon(0, failureIcon());
  for (int column = 0; column < item->columnCount(); ++column) item->setForeground(column, kFailureColour);
}

}  // namespace

// The panel becomes the QObject parent and so deletes this view with its other children. The state
// and desktop are kept by reference and must outlive it.
DownloadPanelView::DownloadPanelView(QFrame* panel, QLabel* statusLine, QLabel* clockWarning, ProcessState& state,
                                     Desktop& desktop, ItemFetchFactory fetchFactory)
    : QObject(panel),
      panel_(panel),
      state_(state),
      desktop_(desktop),
      fetchFactory_(std::move(fetchFactory)),
      statusLine_(statusLine),
      clockWarning_(clockWarning),
      guardedRows_(std::make_unique<PoolGuardedRows>(*this)) {
  buildControls();
}

DownloadPanelView::~DownloadPanelView() { closing_ = true; }

// The flag and the preset answer are set before the run is told to end, because its save question
// may arrive from another thread at once and must already find them.
void DownloadPanelView::shutdown(bool keepFetched) {
  closing_ = true;
  answerSaveQuestionWith(keepFetched);
  // The interface thread waits here, so it has to handle events itself; otherwise a run waiting
  // for an answer from this thread could never finish.
  const auto serveCalls = [] { QCoreApplication::processEvents(); };
  if (keepFetched)
    finishDownloadKeepingFetched(state_, serveCalls);
  else
    stopDownloadAndWait(state_, serveCalls);
}

void DownloadPanelView::buildControls() {
  QFrame* p = panel_;
  placeNamed(new QLabel(QStringLiteral("下载方式:"), p), "透明标签2", {8, 8, 62, 18});
  const char* const names[] = {"单选框1", "单选框2", "单选框3"};
  const char* const captions[] = {"下载整店宝贝", "下载类目宝贝", "下载单件宝贝[多个地址用回车分开]"};
  const QRect places[] = {{72, 6, 100, 20}, {172, 6, 100, 20}, {272, 6, 222, 20}};
  const char* const tips[] = {"暂不支持: 整店下载, 请粘贴宝贝地址", "暂不支持: 类目下载, 请粘贴宝贝地址",
                              "每行一个宝贝地址"};
  // One index ties together the object name, caption, rectangle and tooltip, and is also the
  // number onOptionClicked receives, so the four arrays must keep the same order.
  for (int i = 0; i < 3; ++i) {
    options_[i] = placeNamed(new QRadioButton(QString::fromUtf8(captions[i]), p), names[i], places[i]);
    options_[i]->setToolTip(QString::fromUtf8(tips[i]));
    options_[i]->setAutoExclusive(false);  // two of them cannot stay selected: the click handler clears them
    connect(options_[i], &QRadioButton::clicked, this, [this, i] { onOptionClicked(i); });
  }
  addressCaption_ = placeNamed(new QLabel(QStringLiteral("店铺地址:"), p), "透明标签1", {8, 34, 62, 18});
  addresses_ = placeNamed(new QPlainTextEdit(p), "编辑框1", {72, 32, 396, 60});
  addresses_->setTabChangesFocus(true);  // a TAB typed into an address would end up in its item id
  keywordCaption_ = placeNamed(new QLabel(QStringLiteral("关键字:"), p), "标签9", {8, 100, 62, 18});
  keyword_ = placeNamed(new QLineEdit(p), "关键字", {72, 98, 200, 22});
  startButton_ = placeNamed(new QPushButton(QString::fromUtf8(download_text::kStart), p), "按钮1", {474, 32, 46, 60});
  startButton_->setToolTip(QStringLiteral("开始下载地址框里的宝贝; 下载中再按一次停止"));
  connect(startButton_, &QPushButton::clicked, this, &DownloadPanelView::pressStartButton);

  messages_ = placeNamed(new QPlainTextEdit(p), "编辑框2", {1, 129, 523, 158});
  messages_->setReadOnly(true);
  // Same origin as the message box but shorter: the box ends at 129 + 158 = 287 and the list at
  // 129 + 141 = 270, which leaves 17 pixels of the box below the list.
  progress_ = placeNamed(new QTreeWidget(p), "超级列表框2", {1, 129, 523, 141});
  progress_->setRootIsDecorated(false);
  progress_->setColumnCount(3);
  progress_->setHeaderLabels({QStringLiteral("编号"), QStringLiteral("商品名称"), QStringLiteral("状态")});
  for (int c = 0; c < 3; ++c) progress_->setColumnWidth(c, kColumnWidths[c]);
  // Header sections are not clickable by default, and sectionClicked would then never be emitted.
  progress_->header()->setSectionsClickable(true);
  connect(progress_->header(), &QHeaderView::sectionClicked, this, [this](int section) {
    if (section == kStatusColumn) scrollToFirstDownloadingRow();
  });
  statusLine_->raise();  // the message area reaches below the list, under the status line
  clockWarning_->raise();
  buildSummaryBar();
  // Comes last because it moves, hides and raises the controls made above.
  applySingleItemsLayout();
}

// The end of a run stays in view: the counts, and the failed and skipped addresses ready to be
// tried again or copied. It sits where the keyword field would be, which single items never show.
void DownloadPanelView::buildSummaryBar() {
  // Ends at 98 + 28 = 126, three pixels above the list at 129, so showing the bar covers no row.
  summaryBar_ = placeNamed(new QWidget(panel_), "运行结果", {8, 98, 512, 28});
  // Wide enough for four-digit counts; a longer line wraps rather than hiding behind the buttons.
  summaryCounts_ = placeNamed(new QLabel(summaryBar_), "运行结果统计", {0, 0, 262, 28});
  summaryCounts_->setWordWrap(true);
  auto* retry = placeNamed(new QPushButton(QStringLiteral("重试失败的地址"), summaryBar_), "重试失败", {264, 2, 94, 24});
  retry->setToolTip(QStringLiteral("把失败和跳过的地址放回地址框, 再按开始即可重试"));
  // Replaces whatever is in the address box and starts nothing itself. The text is built before
  // hideSummary, which empties retryLines_.
  connect(retry, &QPushButton::clicked, this, [this] {
    QString text;
    for (const std::string& line : retryLines_) text += qt(line) + "\n";
    addresses_->setPlainText(text);
    hideSummary();
  });
  auto* copy = placeNamed(new QPushButton(QStringLiteral("复制失败的地址"), summaryBar_), "复制失败", {360, 2, 94, 24});
  copy->setToolTip(QStringLiteral("把失败和跳过的地址复制到剪贴板"));
  // The lines end in CR LF for the clipboard. The bar and its list stay, so the addresses can
  // still be put back for a retry afterwards.
  connect(copy, &QPushButton::clicked, this, [this] {
    std::string text;
    for (const std::string& line : retryLines_) text += line + "\r\n";
    desktop_.setClipboardText(text);
    statusLine_->setText(QStringLiteral("已复制 %1 个失败或跳过的地址到剪贴板").arg(retryLines_.size()));
  });
  auto* dismiss = placeNamed(new QPushButton(QStringLiteral("关闭结果"), summaryBar_), "关闭结果", {456, 2, 56, 24});
  dismiss->setToolTip(QStringLiteral("收起运行结果"));
  connect(dismiss, &QPushButton::clicked, this, &DownloadPanelView::hideSummary);
  summaryBar_->hide();
}

// Hides the bar and drops its addresses together, so its buttons cannot act on the lines of an
// earlier run; showSummary fills them again.
void DownloadPanelView::hideSummary() {
  summaryBar_->hide();
  retryLines_.clear();
}

// The addresses pasted stay until a run takes them, and a run still going keeps its rows.
void DownloadPanelView::openPanel() {
  // A panel already in view is left as it is, with its messages and its option untouched.
  if (panel_->isVisible()) return;
  if (!state_.jobs.running(LongJob::Download)) {
    progress_->clear();
    hideSummary();
    statusLine_->clear();  // the last run's line belongs to that run
    statusLine_->setToolTip({});
  }
  options_[0]->setChecked(false);
  options_[1]->setChecked(false);
  options_[2]->setChecked(true);
  addressCaption_->setText(QStringLiteral("宝贝地址:"));
  panel_->show();
  panel_->raise();
  messages_->clear();
  applySingleItemsLayout();
  addresses_->setFocus(Qt::OtherFocusReason);
  QCoreApplication::processEvents();
}

// Only the third option can stay selected. A click on option 1 clears 0 and 2 in the loop and then
// 1 itself below, so none is left checked; pressStartButton checks the third again before it
// starts.
void DownloadPanelView::onOptionClicked(int clicked) {
  for (int i = 0; i < 3; ++i)
    if (i != clicked) options_[i]->setChecked(false);  // one group: the clicked one alone is selected
  addressCaption_->setText(QStringLiteral("宝贝地址:"));
  options_[0]->setChecked(false);
  options_[1]->setChecked(false);
  if (options_[2]->isChecked()) applySingleItemsLayout();
  if (clicked != 2) showToolTipNow(options_[clicked]);  // why it did not stay selected
}

// Restores the layout for single addresses. It also empties the message box and the keyword field,
// so it is not a mere repositioning. Horizontal position and width of the two lower areas are
// kept.
void DownloadPanelView::applySingleItemsLayout() {
  addresses_->resize(396, 60);
  addresses_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  addresses_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  messages_->setGeometry(messages_->x(), 129, messages_->width(), 158);
  messages_->clear();
  progress_->setGeometry(progress_->x(), 129, progress_->width(), 141);
  progress_->show();
  progress_->raise();
  // Raising the list has just put it above its siblings, so the status line must be raised after
  // it.
  statusLine_->raise();
  options_[0]->setChecked(false);
  options_[1]->setChecked(false);
  keyword_->hide();
  keywordCaption_->hide();
  keyword_->clear();
}

// Any caption other than kStart makes the press a stop. Otherwise the address check comes first,
// then the check for other jobs, and only then is a run made; each refusal shows its message and
// leaves the addresses in place.
void DownloadPanelView::pressStartButton() {
  if (startButton_->text() != QString::fromUtf8(download_text::kStart)) {
    stopDownload(state_);
    return;
  }
  options_[2]->setChecked(true);
  const std::string text = addresses_->toPlainText().toStdString();
  const std::string refusal = startCheckMessage(text, state_.endpoints.tmallDomain);
  if (!refusal.empty()) {
    desktop_.showMessage({.text = refusal, .icon = MessageIcon::Information});
    return;
  }
  if (const std::optional<std::string> busy = state_.jobs.refusal(GuardedCommand::Download)) {
    desktop_.showMessage({.text = *busy, .title = "提示", .icon = MessageIcon::Warning});
    return;
  }
  // Done only after both checks passed, so a refused press keeps the last run's result in view.
  hideSummary();
  // Each run gets a fetch of its own from the factory. That fetch reports through guardedRows_,
  // while the run itself is given this view directly.
  const JobStart started = startDownload(state_, *this, composeDownloadRun(state_, *this, fetchFactory_(*guardedRows_)), text);
  // Busy: the last run has put the caption back and is ending on its own; the click came early.
  if (started == JobStart::NoThread)
    desktop_.showMessage({.text = "无法启动下载: 系统不能创建新的线程", .icon = MessageIcon::Error});
  // On Busy or NoThread the address box keeps its text, so the same press can be repeated.
  if (started != JobStart::Started) return;
  addresses_->clear();  // the run has them; those it cannot store come back through the summary
}

// Finds the row by the first character of its status text, so a change of that wording has to be
// made here too. Without a match the list does not move.
void DownloadPanelView::scrollToFirstDownloadingRow() {
  for (int r = 0; r < progress_->topLevelItemCount(); ++r) {
    QTreeWidgetItem* item = progress_->topLevelItem(r);
    if (item->text(kStatusColumn).startsWith(QStringLiteral("正"))) {
      progress_->scrollToItem(item);
      return;
    }
  }
}

// The closure carries its own copy of the QPointer, because this view may be gone by the time it
// runs. The view is a child of the panel, so a null pointer means that neither may be touched. The
// test is made when the closure runs, not when it is queued.
void DownloadPanelView::write(std::function<void()> work) {
  postToInterfaceThread([panel = panel_, work = std::move(work)] {
    if (panel) work();
  });
}

void DownloadPanelView::appendRow(const std::string& number, const std::string& address, const std::string& status) {
  write([this, number, address, status] {
    // Passing the tree as parent appends the item as its last top-level row, and that position is
    // the row number the later calls use.
    auto* item = new QTreeWidgetItem(progress_, {qt(number), qt(address), qt(status)});
    progress_->scrollToItem(item);
  });
}

void DownloadPanelView::setRowStatus(int row, const std::string& status) {
  write([this, row, status] {
    // topLevelItem gives null for a number outside the list, so a status for a row that has been
    // cleared is dropped.
    if (QTreeWidgetItem* item = progress_->topLevelItem(row)) item->setText(kStatusColumn, qt(status));
  });
}

void DownloadPanelView::setRowIcon(int row) {
  write([this, row] {
    if (QTreeWidgetItem* item = progress_->topLevelItem(row))
      item->setIcon(0, progress_->style()->standardIcon(QStyle::SP_DialogApplyButton));
  });
}

void DownloadPanelView::clearRows() {
  write([this] { progress_->clear(); });
}

void DownloadPanelView::clearMessages() {
  write([this] { messages_->clear(); });
}

void DownloadPanelView::setStatusLine(const std::string& text) {
  // The line may be cut at the panel's edge: the tooltip shows it whole.
  write([this, text] {
    statusLine_->setText(qt(text));
    statusLine_->setToolTip(qt(text));
  });
}

void DownloadPanelView::setStartCaption(const std::string& caption) {
  // This changes what the next press does as well as what the button shows, since pressStartButton
  // reads the caption back.
  write([this, caption] { startButton_->setText(qt(caption)); });
}

void DownloadPanelView::hidePanel() {
  write([this] { panel_->hide(); });
}

bool DownloadPanelView::askSaveFetched() {
  // A preset serves one question: exchange puts -1 back, so a stored 1 returns true here and the
  // next call goes on to the checks below.
  if (const int preset = presetAnswer_.exchange(-1); preset >= 0) return preset == 1;
  // While closing, no message box is opened; without a preset the answer is No.
  if (closing_) return false;
  const Message question{.text = download_text::kSaveQuestion,
                         .title = download_text::kSaveQuestionTitle,
                         .icon = MessageIcon::Question,
                         .buttons = MessageButtons::YesNo};
  return desktop_.showMessage(question) == MessageAnswer::Yes;
}

}  // namespace qm

namespace qm {

void DownloadPanelView::showRowOutcome(int row, const ItemOutcome& outcome) {
  const OutcomeText text = describeOutcome(outcome);
  // Text and failure flag are worked out before queueing, so the closure does not depend on the
  // caller's outcome still existing.
  write([this, row, text, failed = isFailure(outcome)] {
    if (QTreeWidgetItem* item = progress_->topLevelItem(row)) {
      item->setText(kStatusColumn, qt(text.status));
      item->setToolTip(kStatusColumn, qt(text.detail));
      item->setToolTip(1, qt(text.detail));
      if (failed) markFailed(item);
    }
  });
}

// Everything the widgets need is taken from the summary first and moved into one closure, so rows,
// counts and buttons change together and the summary may go as soon as this returns.
void DownloadPanelView::showSummary(const RunSummary& summary) {
  const RunCounts counts = summary.counts();
  // The counts come first and stand alone in the bar; how a stop ended goes after them.
  const std::string line = countsLine(counts);
  std::string status = "运行结果: " + line;
  if (const std::string ending = endingText(summary.ending); !ending.empty()) status += "; " + ending;
  std::vector<std::string> retry = summary.retryLines();
  std::vector<SetAsideLine> setAside = summary.setAside;
  // Entries a stop left before they began have no row yet: every pasted line gets one.
  std::vector<std::pair<std::string, OutcomeText>> notBegun;
  for (const ItemReport& item : summary.items)
    if (item.row < 0) notBegun.emplace_back(item.entry.shownAddress, describeOutcome(item.outcome));
  write([this, line, status, retry = std::move(retry), setAside = std::move(setAside), notBegun = std::move(notBegun),
         failures = counts.failed + counts.skippedLines] {
    // These rows are added at the end, so the row numbers already handed out stay valid.
    for (const auto& [address, text] : notBegun) {
      auto* item = new QTreeWidgetItem(progress_, {QStringLiteral("-"), qt(address), qt(text.status)});
      item->setToolTip(kStatusColumn, qt(text.detail));
      markFailed(item);
    }
    for (const SetAsideLine& aside : setAside) {
      auto* item = new QTreeWidgetItem(progress_, {QStringLiteral("-"), qt(aside.text), qt(setAsideStatus(aside))});
      const bool duplicate = aside.sameAsLine > 0;
      item->setToolTip(kStatusColumn, duplicate ? qt("第 " + std::to_string(aside.sameAsLine) + " 行是同一件商品, 只下载那一行")
                                                : QStringLiteral("这一行不是淘宝或天猫的商品地址 (没有商品编号), 没有下载"));
      if (!duplicate) markFailed(item);
    }
    retryLines_ = retry;
    summaryCounts_->setText(qt(line));
    summaryCounts_->setToolTip(qt(status));
    summaryCounts_->setStyleSheet(failures > 0 ? QStringLiteral("color: #c01010; font-weight: bold;")
                                               : QStringLiteral("font-weight: bold;"));
    statusLine_->setText(qt(status));
    statusLine_->setToolTip(qt(status));
    // Retry and copy are enabled only when something failed or was skipped: 2 failed and 1 skipped
    // line make 3. The dismiss button is told apart by its object name, so renaming it would let
    // it be disabled too.
    for (QPushButton* button : summaryBar_->findChildren<QPushButton*>())
      if (button->objectName() != QStringLiteral("关闭结果")) button->setEnabled(failures > 0);
    // Brings the panel back if it was hidden during the run, before the bar inside it is shown.
    panel_->show();
    panel_->raise();
    summaryBar_->show();
    summaryBar_->raise();
    emit summaryShown();
  });
}

}  // namespace qm
