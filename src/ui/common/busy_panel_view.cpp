/*
 * Queues each change of text and visibility with copies of the guarded widget pointers, so a
 * queued change never depends on this object still existing.
 */
#include "ui/common/busy_panel_view.h"

#include "ui/common/qt_interface_thread.h"

namespace qm {

void BusyPanelView::showWithText(const std::string& text) { update(text, true); }

void BusyPanelView::hideWithText(const std::string& text) { update(text, false); }

void BusyPanelView::update(const std::string& text, bool visible) {
  postToInterfaceThread([panel = panel_, label = label_, text = QString::fromStdString(text), visible] {
    if (label) label->setText(text);
    if (!panel) return;
    panel->setVisible(visible);
    // Brings the panel above sibling widgets that would otherwise cover it.
    if (visible) panel->raise();
  });
}

}  // namespace qm
