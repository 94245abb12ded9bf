/*
 * Compares the calling thread with the application object's thread to decide between running work
 * directly and sending it there.
 */
#include "ui/common/qt_interface_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace qm {

void runOnInterfaceThread(const std::function<void()>& work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    work();
    return;
  }
  // Capturing by reference is sound only because this call blocks until the work has run.
  QMetaObject::invokeMethod(app, [&work] { work(); }, Qt::BlockingQueuedConnection);
}

void postToInterfaceThread(std::function<void()> work) {
  QCoreApplication* app = QCoreApplication::instance();
  // Without an application object the work is dropped, whereas runOnInterfaceThread runs it in
  // place.
  if (!app) return;
  QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

}  // namespace qm
