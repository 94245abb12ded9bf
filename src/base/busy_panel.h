#pragma once
// A busy panel of the main window (a framed label over the list) as the core drives it. The
// window implements it so that any thread may call it; tests record the calls.
#include <string>

namespace qm {

// What the busy panels' label reads while they are hidden.
inline constexpr const char* kBusyPanelRestingText = "数据导出中...请稍后...";

class BusyPanel {
 public:
  virtual ~BusyPanel() = default;
  virtual void showWithText(const std::string& text) = 0;
  virtual void hideWithText(const std::string& text) = 0;
};

}  // namespace qm
