#include "ui/attributes/attribute_completion_command.h"

#include <QAction>

#include "app/command_wiring.h"
#include "base/desktop.h"
#include "ui/common/busy_panel_view.h"

namespace qm {

void connectFirstPass(QAction* action, std::shared_ptr<BusyPanelView> panel, ProcessState& state, Desktop& desktop) {
  QObject::connect(action, &QAction::triggered, action, [&state, &desktop, panel] {
    // Without a thread nothing runs and nothing changes; the menu entry has no caption to restore.
    (void)state.attributeWorker.start(
        [&state, &desktop, panel](std::intptr_t) {
          const PropertyPassResult result =
              attributeCompletion(state).runFirstPass(*panel, [&state] { return state.attributeWorker.stopRequested(); });
          if (state.attributeWorker.stopRequested()) return;  // stopped on the way out: nothing to tell
          desktop.showReport(propertyPassReport(result));
        },
        2);
  });
}

}  // namespace qm
