#pragma once
// A start/stop button as the core sees it: its caption is its only state.
#include <string>

namespace qm {

class CaptionButton {
 public:
  virtual ~CaptionButton() = default;
  virtual std::string caption() const = 0;
  virtual void setCaption(const std::string& caption) = 0;
};

}  // namespace qm
