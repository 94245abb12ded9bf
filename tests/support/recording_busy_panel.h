#pragma once
// A busy panel that records its calls in order, as "show <text>" and "hide <text>".
#include <mutex>
#include <string>
#include <vector>

#include "base/busy_panel.h"

namespace qm::test {

class RecordingBusyPanel : public BusyPanel {
 public:
  void showWithText(const std::string& text) override { record("show " + text); }
  void hideWithText(const std::string& text) override { record("hide " + text); }
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }

 private:
  void record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

}  // namespace qm::test
