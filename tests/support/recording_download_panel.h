#pragma once
// A download panel that records every call in order and answers the save question as told.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "acquisition/download_panel.h"

namespace qm::test {

struct RecordedRow {
  std::string number;
  std::string address;
  std::vector<std::string> statuses;  // every status the row showed, first to last
  bool icon = false;
};

class RecordingDownloadPanel : public DownloadPanel {
 public:
  void appendRow(const std::string& number, const std::string& address, const std::string& status) override;
  void setRowStatus(int row, const std::string& status) override;
  void setRowIcon(int row) override;
  void clearRows() override;
  void clearMessages() override;
  void setStatusLine(const std::string& text) override;
  void setStartCaption(const std::string& caption) override;
  void hidePanel() override;
  bool askSaveFetched() override;
  void showSummary(const RunSummary& summary) override;

  void answerSave(bool save) { saveAnswer_ = save; }
  // Called after each call is recorded, with its record ("status:...", "caption:...", "ask",
  // "hide", "row:N", "icon:N", "rowstatus:N:...", "clearRows", "clearMessages", "summary").
  void onCall(std::function<void(const std::string&)> hook) { hook_ = std::move(hook); }

  std::vector<std::string> calls() const;
  // The status-line texts in order, a text repeated at once shown once.
  std::vector<std::string> statusLines() const;
  // Rows as they stood before the last clearRows when it came last, else as they stand.
  std::vector<RecordedRow> rows() const;
  bool hidden() const;
  // The summaries shown, in order.
  std::vector<RunSummary> summaries() const;

 private:
  void record(const std::string& call);
  mutable std::recursive_mutex mutex_;
  std::vector<std::string> calls_;
  std::vector<RecordedRow> rows_;
  std::vector<RecordedRow> clearedRows_;
  bool saveAnswer_ = true;
  bool hidden_ = false;
  std::vector<RunSummary> summaries_;
  std::function<void(const std::string&)> hook_;
};

}  // namespace qm::test
