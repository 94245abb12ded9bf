#pragma once
// The download panel of the command line. The rows' outcomes travel in the run's summary, so it
// keeps nothing of them; it answers the save question after a stop from the keyboard: keep what
// was fetched after one Ctrl-C, discard it after a second.
#include <functional>
#include <string>

#include "acquisition/download_panel.h"

namespace qm::cli {

class ConsolePanel : public DownloadPanel {
 public:
  // `interrupts` says how many times the user has interrupted so far.
  explicit ConsolePanel(std::function<int()> interrupts) : interrupts_(std::move(interrupts)) {}

  void appendRow(const std::string&, const std::string&, const std::string&) override {}
  void setRowStatus(int, const std::string&) override {}
  void setRowIcon(int) override {}
  void clearRows() override {}
  void clearMessages() override {}
  void setStatusLine(const std::string&) override {}
  void setStartCaption(const std::string&) override {}
  void hidePanel() override {}
  bool askSaveFetched() override { return !interrupts_ || interrupts_() < 2; }
  void showSummary(const RunSummary&) override {}  // the command prints the summary itself

 private:
  std::function<int()> interrupts_;
};

}  // namespace qm::cli
