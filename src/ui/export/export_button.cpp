#include "ui/export/export_button.h"

#include "app/command_wiring.h"
#include "ui/common/busy_panel_view.h"
#include "ui/export/listing_report_dialog.h"

namespace qm {

ExportButtonWiring::ExportButtonWiring(QPushButton* button, std::shared_ptr<BusyPanelView> panel, ProcessState& state,
                                       Desktop& desktop, QObject* parent)
    : QObject(parent) {
  // A run may outlive the window: it keeps what it drives alive itself.
  auto caption = std::make_shared<PushButtonCaption>(button);
  auto report = std::make_shared<QtListingReportView>(button->window());
  connect(button, &QPushButton::clicked, this, [&state, &desktop, caption, panel, report] {
    // Without a thread the caption goes back and nothing runs.
    (void)clickStartStop(
        state.jobs, LongJob::Export, *caption,
        [&state, &desktop, caption, panel, report](const JobRun& run) {
          runExport(exportContext(state, desktop, *panel, *caption, report.get()), run.stopCheck(), run.reporter());
        },
        exportProgressFace(panel));
  });
}

}  // namespace qm
