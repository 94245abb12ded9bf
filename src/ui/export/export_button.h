#pragma once
// 按钮3 "导出商品文件": starts the export on its slot and stops it; the busy panel 画板4 shows
// the run's steps. The run itself is the core's.
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <memory>

#include "ui/common/busy_panel_view.h"
#include "ui/common/push_button_caption.h"

#include "app/process_state.h"
#include "base/desktop.h"
#include "export/export_run.h"

class QFrame;
class QLabel;

namespace qm {

class ExportButtonWiring : public QObject {
  Q_OBJECT
 public:
  ExportButtonWiring(QPushButton* button, std::shared_ptr<BusyPanelView> panel, ProcessState& state, Desktop& desktop,
                     QObject* parent);
};

}  // namespace qm
