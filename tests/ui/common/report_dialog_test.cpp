// A long report opens in a dialog that fits the screen: the counts on top, the lines in a
// scrolling list, 复制 and 保存报告 beside 确定.
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "ui/common/qt_desktop.h"
#include "ui/common/report_dialog.h"

namespace qm {

class ReportDialogTest : public QObject {
  Q_OBJECT

  static QStringList longLines(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
      lines << QStringLiteral("第 %1 行 2016春装新款韩版修身显瘦雪纺连衣裙女中长款: 导入失败:数据库拒绝保存这件商品, 原因很长很长").arg(i);
    return lines;
  }

 private slots:
  void aThirtyLineReportFitsTheScreenWithItsCountsOnTop() {
    ReportDialog dialog(QStringLiteral("提示"), QStringLiteral("导入完成: 成功 0, 重复 0, 失败 30, 跳过 0"), longLines(30));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(screen.contains(dialog.frameGeometry()), "the dialog reaches past the screen");
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("确定"));
    QVERIFY(screen.contains(ok->mapToGlobal(ok->rect().bottomRight())));
    auto* counts = dialog.findChild<QLabel*>(QStringLiteral("报告统计"));
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("报告内容"));
    QVERIFY(counts->geometry().bottom() < list->geometry().top());
    QCOMPARE(list->count(), 30);

    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("复制报告")), Qt::LeftButton);
    const QString copied = QGuiApplication::clipboard()->text();
    QVERIFY(copied.startsWith(QStringLiteral("导入完成: 成功 0, 重复 0, 失败 30, 跳过 0\n第 1 行")));
    QVERIFY(copied.contains(QStringLiteral("第 30 行")));
  }

  // A further button, and the closing button under another caption, close the dialog with their
  // own answers.
  void eachButtonGivesItsResult() {
    const struct {
      const char* button;
      int result;
    } cases[] = {{"仍然导出", 7}, {"取消", QDialog::Rejected}};
    for (const auto& c : cases) {
      ReportDialog dialog(QStringLiteral("导出前检查"), QStringLiteral("3 件商品有问题"), longLines(3));
      dialog.addButton(QStringLiteral("仍然导出"), 7);
      dialog.setCloseButton(QStringLiteral("取消"), QDialog::Rejected);
      QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("确定")));
      QTimer::singleShot(0, &dialog, [&dialog, &c] { dialog.findChild<QPushButton*>(QString::fromUtf8(c.button))->click(); });
      QCOMPARE(dialog.exec(), c.result);
    }
  }

  // The desktop seam shows a long report in the dialog, a short one in a message box.
  void theDesktopShowsALongReportInTheDialog() {
    QtDesktop desktop;
    Report report{.title = "提示", .counts = "导入完成: 成功 1, 重复 0, 失败 30, 跳过 0"};
    for (const QString& line : longLines(30)) report.lines.push_back(line.toStdString());
    QString shownIn;
    QTimer::singleShot(100, [&shownIn] {
      QWidget* shown = QApplication::activeModalWidget();
      shownIn = shown ? QString::fromUtf8(shown->metaObject()->className()) : QString();
      if (shown) static_cast<QDialog*>(shown)->accept();
    });
    desktop.showReport(report);
    QCOMPARE(shownIn, QStringLiteral("qm::ReportDialog"));
  }
};

}  // namespace qm

QTEST_MAIN(qm::ReportDialogTest)
#include "report_dialog_test.moc"
