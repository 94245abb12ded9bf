#include "ui/common/late_shared_opengl.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

// Qt's own set-up of the shared context, which the browser engine calls for the same purpose.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace qm {

void shareOpenGLContextsFromNowOn() {
  if (qt_gl_global_share_context()) return;
  // Lives as long as the process, as the engine's own would.
  auto* context = new QOpenGLContext;
  context->setFormat(QSurfaceFormat::defaultFormat());
  if (!context->create()) {
    qWarning("No OpenGL context could be made for the browser engine; web pages may stay empty.");
    delete context;
    return;
  }
  qt_gl_set_global_share_context(context);
  // Read by each window when it makes its context, and no window of ours has made one yet: the
  // engine's view is the first widget to draw with OpenGL. Qt warns that the attribute belongs
  // before the application object; it takes effect all the same.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

}  // namespace qm
