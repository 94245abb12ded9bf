// Opens one web page the way the window does on its first click (the browser module loaded then)
// and prints the milliseconds from the click to the finished load. With a number of milliseconds
// as its argument, the pointer comes to rest on the button that long before the click, as a
// seller's hand does on its way to click.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

#include "ui/common/web_engine_loader.h"

namespace {

constexpr int kIdleBeforeClickMs = 1500;

void openPage(QWidget& window, QElapsedTimer& clock) {
  clock.start();
  qm::WebEngine* engine = qm::webEngine();
  if (!engine) {
    QCoreApplication::exit(1);
    return;
  }
  qm::WebView* view = engine->createView(&window);
  view->onLoadFinished([&clock] {
    std::printf("%lld\n", static_cast<long long>(clock.elapsed()));
    QCoreApplication::quit();
  });
  view->widget()->setGeometry(5, 40, 765, 230);
  view->widget()->show();
  view->load(QUrl::fromLocalFile(QStringLiteral(QUILLMARK_PROBE_PAGE)));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int pointedMs = argc > 1 ? std::atoi(argv[1]) : 0;
  QWidget window;
  window.resize(800, 300);
  auto* button = new QPushButton(QStringLiteral("使用帮助"), &window);
  qm::loadWebEngineWhenPointedAt(button);
  window.show();
  QElapsedTimer clock;
  if (pointedMs > 0) {
    QTimer::singleShot(kIdleBeforeClickMs - pointedMs, button, [button] {
      QEvent enter(QEvent::Enter);
      QCoreApplication::sendEvent(button, &enter);
    });
  }
  QTimer::singleShot(kIdleBeforeClickMs, &window, [&] { openPage(window, clock); });
  return app.exec();
}
