#include "ui/attributes/attribute_completion_command.h"

#include <QAction>

#include "app/command_wiring.h"
#include "base/desktop.h"
#include "ui/common/busy_panel_view.h"

namespace qm {

void connectFirstPass(QAction* action, std::shared_ptr<BusyPanelView> panel, ProcessState& state, Desktop& desktop) {
  QObject::connect(action, &QAction::triggered, action, [&state, &desktop, panel] {
    // Without a thread nothing runs and nothing changes; the menu entry has no caption to restore.
    // While a pass runs the entry does nothing: two passes would write the same properties.
    (void)state.jobs.slot(LongJob::AttributePass)
        .start(
            [&state, &desktop, panel](const JobRun& run) {
              const PropertyPassResult result = attributeCompletion(state).runFirstPass(*panel, run.reporter(), run.stopCheck());
              if (run.stopped()) return;  // stopped on the way out: nothing to tell
              desktop.showReport(propertyPassReport(result));
            },
            propertyPassProgressFace(panel));
  });
}

}  // namespace qm
