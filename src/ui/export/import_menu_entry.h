#pragma once
// "导入淘宝助理数据包" in the product list's menu: starts the import into the group shown; the
// panel's 停止 stops it. The run itself is the core's.
#include <QObject>
#include <memory>

#include "app/process_state.h"
#include "base/desktop.h"
#include "package/import_run.h"
#include "ui/common/busy_panel_view.h"

class QAction;
class QPushButton;

namespace qm {

class ImportMenuEntry : public QObject {
  Q_OBJECT
 public:
  ImportMenuEntry(QAction* entry, QPushButton* stopButton, std::shared_ptr<BusyPanelView> panel, ProcessState& state,
                  Desktop& desktop, QObject* parent);

 private:
  const ImportContext context_;
};

}  // namespace qm
