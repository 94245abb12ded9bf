#include "ui/export/listing_check_menu_entry.h"

#include <QAction>
#include <QWidget>

#include "app/command_wiring.h"
#include "ui/common/push_button_caption.h"
#include "ui/export/listing_report_dialog.h"

namespace qm {
namespace {

// The check changes no caption: its entry has none to keep.
class NoCaption : public ExportButton {
 public:
  std::string caption() const override { return kExportCaption; }
  void setCaption(const std::string&) override {}
};

}  // namespace

ListingCheckMenuEntry::ListingCheckMenuEntry(QAction* entry, std::shared_ptr<BusyPanelView> panel, ProcessState& state,
                                             Desktop& desktop, QWidget* owner)
    : QObject(owner) {
  connect(entry, &QAction::triggered, this, [panel, &state, &desktop, owner] {
    // Off the interface thread, so that a long check leaves the window answering; while one runs
    // the entry does nothing, its report is on the way.
    (void)state.jobs.slot(LongJob::ListingCheck)
        .start(
            [panel, &state, &desktop, owner](const JobRun& run) {
              NoCaption caption;
              QtListingReportView report(owner);
              runListingCheck(exportContext(state, desktop, *panel, caption, &report), run.stopCheck(), run.reporter());
            },
            listingCheckProgressFace(panel));
  });
}

}  // namespace qm
