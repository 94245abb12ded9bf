#include "ui/attributes/attribute_completion_command.h"

#include <QAction>

#include "app/command_wiring.h"
#include "ui/common/busy_panel_view.h"

namespace qm {

void connectFirstPass(QAction* action, std::shared_ptr<BusyPanelView> panel, ProcessState& state) {
  QObject::connect(action, &QAction::triggered, action, [&state, panel] {
    // Without a thread nothing runs and nothing changes; the menu entry has no caption to restore.
    (void)state.attributeWorker.start([&state, panel](std::intptr_t) { attributeCompletion(state).runFirstPass(*panel); },
                                      2);
  });
}

}  // namespace qm
