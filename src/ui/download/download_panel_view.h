#pragma once
// The download panel 画板1: the address box, the option buttons, the start button, the progress
// list 超级列表框2 and the status line. It forwards the start button to the core's runner and
// shows what the run tells it; any thread may call it, every write reaches the widgets on the
// interface thread in the order it was made.
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/download_panel.h"
#include "app/process_state.h"
#include "base/desktop.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace qm {

// Makes the item fetch of one run, reporting to `rows`.
using ItemFetchFactory = std::function<ItemFetch(ProgressRows& rows)>;

class DownloadPanelView : public QObject, public DownloadPanel {
  Q_OBJECT
 public:
  static constexpr int kColumnWidths[3] = {50, 345, 110};

  // `statusLine` and `clockWarning` are the window's labels on `panel`: the view writes the one
  // and keeps both above its message area.
  DownloadPanelView(QFrame* panel, QLabel* statusLine, QLabel* clockWarning, ProcessState& state, Desktop& desktop,
                    ItemFetchFactory fetchFactory);
  ~DownloadPanelView() override;
  // Ends a run still going and waits for it, serving its calls meanwhile: with `keepFetched` its
  // pool is stopped and what it fetched is stored (a save underway finishes), else what is not
  // yet stored is dropped. A save question from then on is answered that way. The window calls
  // it before its widgets go.
  void shutdown(bool keepFetched);

  // Any of the three download entries of the list menu.
  void openPanel();
  // The start button: start checks and a new run, or a stop.
  void pressStartButton();

  void appendRow(const std::string& number, const std::string& address, const std::string& status) override;
  void setRowStatus(int row, const std::string& status) override;
  void setRowIcon(int row) override;
  void clearRows() override;
  void clearMessages() override;
  void setStatusLine(const std::string& text) override;
  void setStartCaption(const std::string& caption) override;
  void hidePanel() override;
  bool askSaveFetched() override;
  void showRowOutcome(int row, const ItemOutcome& outcome) override;
  void showSummary(const RunSummary& summary) override;
  // The answer the next save question gets without asking: the window asked it already while
  // closing.
  void answerSaveQuestionWith(bool keep) { presetAnswer_ = keep ? 1 : 0; }

 signals:
  // A run's summary came into view, over whatever panel was on top.
  void summaryShown();

 private:
  void buildControls();
  void onOptionClicked(int clicked);
  void applySingleItemsLayout();
  void scrollToFirstDownloadingRow();
  void buildSummaryBar();
  void hideSummary();
  // Queues `write` for the interface thread; it is dropped once the panel is gone.
  void write(std::function<void()> write);

  QPointer<QFrame> panel_;
  ProcessState& state_;
  Desktop& desktop_;
  ItemFetchFactory fetchFactory_;
  std::atomic<bool> closing_{false};
  std::atomic<int> presetAnswer_{-1};  // -1: ask; 0: No; 1: Yes

  QRadioButton* options_[3] = {nullptr, nullptr, nullptr};
  QLabel* addressCaption_ = nullptr;
  QPlainTextEdit* addresses_ = nullptr;
  QLabel* keywordCaption_ = nullptr;
  QLineEdit* keyword_ = nullptr;
  QPushButton* startButton_ = nullptr;
  QTreeWidget* progress_ = nullptr;
  QPlainTextEdit* messages_ = nullptr;
  QWidget* summaryBar_ = nullptr;
  QLabel* summaryCounts_ = nullptr;
  std::vector<std::string> retryLines_;  // of the summary shown
  QLabel* statusLine_;
  QLabel* clockWarning_;

  std::unique_ptr<PoolGuardedRows> guardedRows_;
};

}  // namespace qm
