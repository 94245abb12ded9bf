#include "ui/common/web_engine_loader.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPluginLoader>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "ui/common/late_shared_opengl.h"

namespace qm {
namespace {

// Beside the program first: where scripts/run.sh installs both. Then the installed place, found
// from the program's own folder so that an unpacked package works wherever it lies. Then the build
// folder the module was built in, for programs run from elsewhere (the tests, a copied program).
QStringList moduleCandidates() {
  const QString fileName = QStringLiteral(QUILLMARK_WEB_ENGINE_MODULE_NAME);
  const QString programFolder = QCoreApplication::applicationDirPath();
  return {programFolder + "/" + fileName,
          programFolder + "/" + QStringLiteral(QUILLMARK_WEB_ENGINE_MODULE_INSTALLED_FROM_PROGRAM) + "/" + fileName,
          QStringLiteral(QUILLMARK_WEB_ENGINE_MODULE_BUILD_DIR) + "/" + fileName};
}

WebEngine* loadModule() {
  shareOpenGLContextsFromNowOn();
  QStringList failures;
  for (const QString& candidate : moduleCandidates()) {
    if (!QFileInfo::exists(candidate)) {
      failures << candidate + ": missing";
      continue;
    }
    // Never unloaded: the engine's threads and helper processes live until the program ends.
    QPluginLoader loader(candidate);
    if (auto* engine = qobject_cast<WebEngine*>(loader.instance())) return engine;
    failures << candidate + ": " + (loader.errorString().isEmpty() ? "not the browser module" : loader.errorString());
  }
  qWarning("The browser engine module could not be loaded; web pages stay empty.\n%s",
           qPrintable(failures.join('\n')));
  return nullptr;
}

// A pause long enough that a pointer only passing over the control loads nothing.
constexpr int kRestMs = 150;

class PointerRest : public QObject {
 public:
  explicit PointerRest(QWidget* control) : QObject(control) {
    timer_.setSingleShot(true);
    timer_.setInterval(kRestMs);
    connect(&timer_, &QTimer::timeout, this, [] { (void)webEngine(); });
    control->installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Enter) timer_.start();
    if (event->type() == QEvent::Leave) timer_.stop();
    return false;
  }

 private:
  QTimer timer_;
};

}  // namespace

void loadWebEngineWhenPointedAt(QWidget* control) { new PointerRest(control); }

void loadWebEngineWhenHighlighted(QAction* entry) {
  QObject::connect(entry, &QAction::hovered, entry, [] { QTimer::singleShot(0, [] { (void)webEngine(); }); });
}

WebEngine* webEngine() {
  static WebEngine* const engine = loadModule();
  return engine;
}

}  // namespace qm
