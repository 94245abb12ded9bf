#include "ui/export/export_button.h"

#include <QCoreApplication>
#include <QThread>

#include "app/command_wiring.h"
#include "ui/common/busy_panel_view.h"
#include "ui/common/qt_interface_thread.h"

namespace qm {

std::string PushButtonCaption::caption() const { return button_ ? button_->text().toStdString() : std::string(); }

// At once on the interface thread, so that a second click reads the new caption; queued from the
// worker, which must never wait for the window.
void PushButtonCaption::setCaption(const std::string& caption) {
  auto apply = [button = button_, text = QString::fromStdString(caption)] {
    if (button) button->setText(text);
  };
  if (QThread::currentThread() == QCoreApplication::instance()->thread())
    apply();
  else
    postToInterfaceThread(apply);
}

ExportButtonWiring::ExportButtonWiring(QPushButton* button, std::shared_ptr<BusyPanelView> panel, ProcessState& state,
                                       Desktop& desktop, QObject* parent)
    : QObject(parent) {
  // The worker's thread may outlive the window: it keeps what it drives alive itself.
  auto caption = std::make_shared<PushButtonCaption>(button);
  command_ = std::make_unique<ExportButtonCommand>(
      state.exportWorker, *caption, [&state, &desktop, caption, panel](const StopCheck& stop) {
        runExport(exportContext(state, desktop, *panel, *caption), stop);
      });
  connect(button, &QPushButton::clicked, this, [this] { command_->click(); });
}

}  // namespace qm
