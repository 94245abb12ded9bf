#pragma once
// "发布前检查" in the product list's menu: the ticked products checked as the export would write
// them, the findings shown in the report dialog. The check itself is the core's.
#include <QObject>

#include "app/process_state.h"
#include "base/desktop.h"
#include "ui/common/busy_panel_view.h"

class QAction;

namespace qm {

class ListingCheckMenuEntry : public QObject {
  Q_OBJECT
 public:
  ListingCheckMenuEntry(QAction* entry, std::shared_ptr<BusyPanelView> panel, ProcessState& state, Desktop& desktop,
                        QWidget* owner);
};

}  // namespace qm
