#include "ui/common/push_button_caption.h"

#include <QCoreApplication>
#include <QThread>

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

}  // namespace qm
