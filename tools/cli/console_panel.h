#pragma once
// The download panel of the command line: it keeps each row's statuses for the report at the end
// and answers the save question No, as a stop from the keyboard means.
#include <mutex>
#include <string>
#include <vector>

#include "acquisition/download_panel.h"

namespace qm::cli {

class ConsolePanel : public DownloadPanel {
 public:
  void appendRow(const std::string&, const std::string&, const std::string& status) override {
    std::lock_guard guard(mutex_);
    rows_.push_back({status});
  }
  void setRowStatus(int row, const std::string& status) override {
    std::lock_guard guard(mutex_);
    rows_.at(static_cast<std::size_t>(row)).push_back(status);
  }
  void setRowIcon(int) override {}
  void clearRows() override {}  // the report needs the rows after the run
  void clearMessages() override {}
  void setStatusLine(const std::string&) override {}
  void setStartCaption(const std::string&) override {}
  void hidePanel() override {}
  bool askSaveFetched() override { return false; }

  // Every status row `row` showed, first to last.
  std::vector<std::string> statuses(int row) const {
    std::lock_guard guard(mutex_);
    return rows_.at(static_cast<std::size_t>(row));
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace qm::cli
