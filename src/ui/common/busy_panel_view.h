#pragma once
// A busy panel (a frame with one label) driven from any thread: changes are queued for the
// interface thread and dropped once the widgets are gone.
#include <QFrame>
#include <QLabel>
#include <QPointer>

#include "base/busy_panel.h"

namespace qm {

class BusyPanelView : public BusyPanel {
 public:
  BusyPanelView(QFrame* panel, QLabel* label) : panel_(panel), label_(label) {}

  void showWithText(const std::string& text) override;
  void hideWithText(const std::string& text) override;

 private:
  void update(const std::string& text, bool visible);

  QPointer<QFrame> panel_;
  QPointer<QLabel> label_;
};

}  // namespace qm
