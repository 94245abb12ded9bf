/*
 * Checks that the standard message box buttons carry Chinese captions once the texts are loaded
 * into the application.
 */
#include "ui/common/qt_chinese_texts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace qm {

class QtChineseTextsTest : public QObject {
  Q_OBJECT

 private slots:
  void messageBoxButtonsSayChinese() {
    // Loaded before the boxes are made, since a standard button takes its caption when it is
    // added.
    QVERIFY(loadQtChineseTexts(*QCoreApplication::instance()));
    QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    struct Expected { QMessageBox::StandardButton button; const char* text; };
    const Expected buttons[] = {{QMessageBox::Yes, "是"}, {QMessageBox::No, "否"}, {QMessageBox::Cancel, "取消"}};
    // Only the start is compared, as a shortcut mark such as (&Y) may follow the word.
    for (const Expected& e : buttons)
      QVERIFY2(box.button(e.button)->text().startsWith(QString::fromUtf8(e.text)), qPrintable(box.button(e.button)->text()));
    QMessageBox ok(QMessageBox::Information, "t", "q", QMessageBox::Ok);
    QVERIFY(ok.button(QMessageBox::Ok)->text().startsWith(QStringLiteral("确定")));
  }
};

}  // namespace qm

QTEST_MAIN(qm::QtChineseTextsTest)
#include "qt_chinese_texts_test.moc"
