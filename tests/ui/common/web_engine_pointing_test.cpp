// The browser module is loaded when the pointer rests on a control that opens a web page, and
// not when it only passes over it. A process of its own: the module is loaded once per process.
#include <QEvent>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <iterator>
#include <string>

#include "ui/common/web_engine_loader.h"

namespace qm {

class WebEnginePointingTest : public QObject {
  Q_OBJECT

  static bool moduleLoaded() {
    std::ifstream maps("/proc/self/maps");
    const std::string text{std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
    return text.find("quillmark-webengine") != std::string::npos;
  }

  static void send(QWidget* to, QEvent::Type type) {
    QEvent event(type);
    QCoreApplication::sendEvent(to, &event);
  }

 private slots:
  void restingPointerLoadsTheModulePassingOneDoesNot() {
    QWidget window;
    window.resize(400, 300);
    auto* button = new QPushButton(QStringLiteral("使用帮助"), &window);
    button->setGeometry(200, 150, 104, 39);  // away from where the pointer stands
    loadWebEngineWhenPointedAt(button);
    window.show();
    send(button, QEvent::Enter);
    send(button, QEvent::Leave);  // only passing over
    QTest::qWait(500);
    QVERIFY(!moduleLoaded());
    send(button, QEvent::Enter);
    QTRY_VERIFY_WITH_TIMEOUT(moduleLoaded(), 20000);
  }
};

}  // namespace qm

QTEST_MAIN(qm::WebEnginePointingTest)
#include "web_engine_pointing_test.moc"
