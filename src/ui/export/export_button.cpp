#include "ui/export/export_button.h"

#include "app/command_wiring.h"
#include "ui/common/busy_panel_view.h"
#include "ui/export/listing_report_dialog.h"

namespace qm {

ExportButtonWiring::ExportButtonWiring(QPushButton* button, std::shared_ptr<BusyPanelView> panel, ProcessState& state,
                                       Desktop& desktop, QObject* parent)
    : QObject(parent) {
  // The worker's thread may outlive the window: it keeps what it drives alive itself.
  auto caption = std::make_shared<PushButtonCaption>(button);
  auto report = std::make_shared<QtListingReportView>(button->window());
  command_ = std::make_unique<ExportButtonCommand>(
      state.exportWorker, *caption, [&state, &desktop, caption, panel, report](const StopCheck& stop) {
        runExport(exportContext(state, desktop, *panel, *caption, report.get()), stop);
      });
  connect(button, &QPushButton::clicked, this, [this] { command_->click(); });
}

}  // namespace qm
