#pragma once
// A busy panel nobody sees: for a run with no window, such as the command line's.
#include <string>

#include "base/busy_panel.h"

namespace qm {

class NoBusyPanel final : public BusyPanel {
 public:
  void showWithText(const std::string&) override {}
  void hideWithText(const std::string&) override {}
};

}  // namespace qm
