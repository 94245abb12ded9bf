// The baseline: a program that links the browser engine and so loads it, with the shared OpenGL
// contexts, at start; prints the milliseconds from the first click to the first finished load.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
  // As the window's module does: the engine refuses its sandbox as root.
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QWidget window;
  window.resize(800, 300);
  window.show();
  QElapsedTimer clock;
  QTimer::singleShot(1500, &window, [&] {
    clock.start();
    auto* view = new QWebEngineView(&window);
    QObject::connect(view, &QWebEngineView::loadFinished, [&] {
      std::printf("%lld\n", static_cast<long long>(clock.elapsed()));
      QCoreApplication::quit();
    });
    view->setGeometry(5, 5, 765, 230);
    view->show();
    view->load(QUrl::fromLocalFile(QStringLiteral(QUILLMARK_PROBE_PAGE)));
  });
  return app.exec();
}
