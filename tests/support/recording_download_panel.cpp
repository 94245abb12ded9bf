/*
 * Turns each panel call into a text record and keeps rows, summaries and the hidden flag beside
 * it. The methods that change such state do so first and then call record, which stores the text
 * and runs the test's hook, so the hook already sees the new state.
 */
#include "support/recording_download_panel.h"

namespace qm::test {

void RecordingDownloadPanel::record(const std::string& call) {
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard guard(mutex_);
    calls_.push_back(call);
    // The hook is copied under the lock and called after its release, so a slow hook doesn't keep
    // other threads from using the panel.
    hook = hook_;
  }
  if (hook) hook(call);
}

void RecordingDownloadPanel::appendRow(const std::string& number, const std::string& address, const std::string& status) {
  {
    std::lock_guard guard(mutex_);
    rows_.push_back({number, address, {status}, false});
  }
  record("row:" + number);
}

void RecordingDownloadPanel::setRowStatus(int row, const std::string& status) {
  {
    std::lock_guard guard(mutex_);
    // `at` throws for a row that doesn't exist; a negative number becomes a huge index and throws
    // as well. Nothing is recorded then.
    rows_.at(static_cast<std::size_t>(row)).statuses.push_back(status);
  }
  record("rowstatus:" + std::to_string(row) + ":" + status);
}

void RecordingDownloadPanel::setRowIcon(int row) {
  {
    std::lock_guard guard(mutex_);
    rows_.at(static_cast<std::size_t>(row)).icon = true;
  }
  record("icon:" + std::to_string(row));
}

void RecordingDownloadPanel::clearRows() {
  {
    std::lock_guard guard(mutex_);
    // Only a non-empty list replaces the kept copy, so a second clearRows in succession doesn't
    // wipe what rows() returns.
    if (!rows_.empty()) clearedRows_ = rows_;
    rows_.clear();
  }
  record("clearRows");
}

void RecordingDownloadPanel::clearMessages() { record("clearMessages"); }
void RecordingDownloadPanel::setStatusLine(const std::string& text) { record("status:" + text); }
void RecordingDownloadPanel::setStartCaption(const std::string& caption) { record("caption:" + caption); }

void RecordingDownloadPanel::hidePanel() {
  {
    std::lock_guard guard(mutex_);
    hidden_ = true;
  }
  record("hide");
}

bool RecordingDownloadPanel::askSaveFetched() {
  // Recorded before the answer is read, so a hook that reacts to "ask" can still choose it through
  // answerSave.
  record("ask");
  std::lock_guard guard(mutex_);
  return saveAnswer_;
}

std::vector<std::string> RecordingDownloadPanel::calls() const {
  std::lock_guard guard(mutex_);
  return calls_;
}

std::vector<std::string> RecordingDownloadPanel::statusLines() const {
  std::vector<std::string> lines;
  // The prefix must stand at the start, which leaves out "rowstatus:" records; 7 is the length of
  // "status:". Each text is compared with the last one kept, so a, a, b, a gives a, b, a, even
  // with other calls in between.
  for (const std::string& call : calls())
    if (call.rfind("status:", 0) == 0 && (lines.empty() || lines.back() != call.substr(7))) lines.push_back(call.substr(7));
  return lines;
}

std::vector<RecordedRow> RecordingDownloadPanel::rows() const {
  std::lock_guard guard(mutex_);
  return rows_.empty() ? clearedRows_ : rows_;
}

bool RecordingDownloadPanel::hidden() const {
  std::lock_guard guard(mutex_);
  return hidden_;
}

}  // namespace qm::test

namespace qm::test {

void RecordingDownloadPanel::showSummary(const RunSummary& summary) {
  {
    std::lock_guard guard(mutex_);
    summaries_.push_back(summary);
  }
  record("summary");
}

std::vector<RunSummary> RecordingDownloadPanel::summaries() const {
  std::lock_guard guard(mutex_);
  return summaries_;
}

}  // namespace qm::test
