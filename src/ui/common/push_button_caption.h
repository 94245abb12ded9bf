#pragma once
// A push button's caption as the start/stop commands use it: read on the interface thread, set
// from any thread.
#include <QPointer>
#include <QPushButton>

#include "base/caption_button.h"

namespace qm {

class PushButtonCaption : public CaptionButton {
 public:
  explicit PushButtonCaption(QPushButton* button) : button_(button) {}
  std::string caption() const override;
  void setCaption(const std::string& caption) override;

 private:
  QPointer<QPushButton> button_;
};

}  // namespace qm
