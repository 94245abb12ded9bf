// "补全商品属性" and the account panel through the window, against the demo item-data service.
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "demo_service.h"
#include "support/fixed_clock.h"
#include "support/recording_desktop.h"
#include "support/stored_products.h"
#include "support/temp_dir.h"
#include "ui/window/main_window.h"

namespace qm {

// Each test makes its own Fixture, so the request count and the recorded messages start from
// nothing.
class AttributeCompletionWindowTest : public QObject {
  Q_OBJECT

  struct Fixture {
    demo::DemoService service{demo::ServiceOptions{QUILLMARK_DEMO_CATALOGUE_FOR_TESTS, 0, {}}};
    // Starting the service in a member initializer puts it before the settings file below, which
    // needs service.address().
    int port = service.start(0);
    test::TempDir dir;
    // Before the state, which reads the hosts when it is made; no sign-in address is set.
    bool configured = (test::writeFile(dir.file("Config.ini"),
                                       "[Hosts]\r\nItemService=" + service.address() + "\r\nSoftKey=DEMO-KEY\r\n"),
                       true);
    ProcessState state{AppPaths::fromRunDirectory(dir.str()), std::make_shared<test::FixedClock>()};
    test::RecordingDesktop desktop;
    // Declared last and so destroyed first, while the state and desktop handed to it still exist.
    std::unique_ptr<MainWindow> window;

    Fixture() {
      window = std::make_unique<MainWindow>(state, desktop, MainWindowOptions{false, false, false});
      window->show();
      // Only 二 comes with attributes, 1:2;, so three of the four rows begin as 无属性. The id 999999
      // of 四 is the one the service does not know.
      const std::string stored = test::storeProducts(state.productStore, {{"一", "默认分组", "1", "520000000001", ""},
                                                                          {"二", "默认分组", "1", "520000000003", "1:2;"},
                                                                          {"三", "默认分组", "1", "520000000002", ""},
                                                                          {"四", "默认分组", "1", "999999", ""}});
      // An empty string means the rows were stored; otherwise it is the error text, and the
      // process ends here instead of testing a half-filled list.
      if (!stored.empty()) qFatal("%s", stored.c_str());
      // The window was already showing when the rows were stored, so the list is filled again
      // here.
      state.productList.fill({std::string("默认分组"), ProductOrder::Stored});
    }
    template <typename T>
    T* find(const char* name) const { return window->findChild<T*>(QString::fromUtf8(name)); }
    QStringList propertyColumn() const {
      QStringList column;
      auto* model = find<QTreeView>("超级列表框1")->model();
      for (int r = 0; r < model->rowCount(); ++r) column << model->index(r, 3).data().toString();
      return column;
    }
    QStringList messageTexts() const {
      QStringList texts;
      for (const Message& message : desktop.messages()) texts << QString::fromStdString(message.text);
      return texts;
    }
  };

 private slots:
  // The pass asks the service about the three rows without attributes and skips 二: 一 and 三 are
  // filled and 四 fails, which gives the report its 2 and 1.
  void theMenuPassFillsTheRowsTheServiceKnowsAndLeavesTheOthers() {
    Fixture f;
    QCOMPARE(f.propertyColumn().count(QStringLiteral("无属性")), 3);
    f.find<QMenu>("列表框菜单")->findChild<QAction*>(QStringLiteral("补全商品属性"))->trigger();
    // This closing text marks the end of the pass, so the rows are read only after it.
    QTRY_COMPARE_WITH_TIMEOUT(f.find<QLabel>("标签8")->text(), QStringLiteral("更新商品属性完毕.."), 20000);
    QVERIFY(f.find<QFrame>("画板5")->isHidden());
    const QStringList column = f.propertyColumn();
    QCOMPARE(column.size(), 4);
    for (int r : {0, 1, 2}) QVERIFY2(column[r] != QStringLiteral("无属性"), qPrintable(column[r]));
    QCOMPARE(column[3], QStringLiteral("无属性"));  // unknown to the service
    QCOMPARE(f.service.itemRequests(), 3);
    // The report names the product the service did not know, under the counts.
    QTRY_COMPARE(f.messageTexts().size(), 1);
    // The check stops after the product's name and leaves the wording of the reason free.
    QVERIFY2(f.messageTexts()[0].startsWith(QStringLiteral("补全商品属性完毕: 补全 2 件, 失败 1 件\r\n四: ")),
             qPrintable(f.messageTexts()[0]));
  }

  void theAccountPanelAsksForBothBoxesAndRefusesWithoutASignInAddress() {
    Fixture f;
    auto* panel = f.find<QFrame>("画板3");
    auto* start = f.find<QPushButton>("按钮7");
    // click() works on a hidden button, so the panel can be opened although the button cannot be
    // seen.
    QVERIFY(f.find<QPushButton>("按钮2")->isHidden());
    f.find<QPushButton>("按钮2")->click();
    QVERIFY(!panel->isHidden());
    QCOMPARE(f.find<QPlainTextEdit>("编辑框5")->toPlainText(), QStringLiteral("此处用户名可随便输入一个淘宝帐号."));
    QCOMPARE(f.find<QLineEdit>("编辑框4")->echoMode(), QLineEdit::Password);

    // Only the name is filled in, so the missing password causes the refusal and the caption stays
    // at 开始下载.
    f.find<QLineEdit>("编辑框3")->setText(QStringLiteral("seller"));
    QTest::mouseClick(start, Qt::LeftButton);
    QCOMPARE(f.messageTexts(), QStringList{QStringLiteral("请先输入用户名与密码")});
    QCOMPARE(start->text(), QStringLiteral("开始下载"));

    f.find<QLineEdit>("编辑框4")->setText(QStringLiteral("secret"));
    QTest::mouseClick(start, Qt::LeftButton);
    QCOMPARE(start->text(), QStringLiteral("停止下载"));
    // The answer may come after the click has returned, so it is waited for. The earlier refusal
    // stays recorded, which makes the count two.
    QTRY_COMPARE(f.messageTexts().size(), 2);
    QCOMPARE(f.messageTexts()[1], QStringLiteral("您输入的用户与密码不正确，请重新输入！"));
    QTRY_COMPARE(start->text(), QStringLiteral("开始下载"));
    // The refused sign-in sent no item request and left the three empty rows as they were.
    QCOMPARE(f.service.itemRequests(), 0);
    QCOMPARE(f.propertyColumn().count(QStringLiteral("无属性")), 3);

    QTest::mouseClick(f.find<QPushButton>("封面_关闭钮1"), Qt::LeftButton);
    QVERIFY(panel->isHidden());
  }
};

}  // namespace qm

QTEST_MAIN(qm::AttributeCompletionWindowTest)
#include "attribute_completion_window_test.moc"
