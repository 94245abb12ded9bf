/*
 * Drives the main window through Qt's test library, with a temporary run directory, a fixed clock
 * and a recording desktop in place of the real ones. Each test makes its own Fixture, sets
 * whatever the window must find at its start, and only then builds the window. Controls are looked
 * up by object name, clicked or sent mouse moves, and the result is read back from the widgets,
 * the current page or the addresses the desktop recorded.
 */
#include "ui/window/main_window.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include "ui/common/deferred_web_view.h"
#include "ui/common/web_engine.h"
#include "support/fixed_clock.h"
#include "support/loopback_server.h"
#include "support/recording_desktop.h"
#include "support/temp_dir.h"

namespace qm {

class MainWindowTest : public QObject {
  Q_OBJECT

  struct Fixture {
    // Members are built from top to bottom and destroyed in reverse: the clock exists before the
    // state takes it, and the window goes before the state and the desktop it was given.
    test::TempDir dir;
    std::shared_ptr<test::FixedClock> clock = std::make_shared<test::FixedClock>();
    ProcessState state{AppPaths::fromRunDirectory(dir.str()), clock};
    test::RecordingDesktop desktop;
    std::unique_ptr<MainWindow> window;

    // Builds the window but does not show it, so tests that need real exposure call show()
    // themselves.
    void open() { window = std::make_unique<MainWindow>(state, desktop, MainWindowOptions{false, false, false}); }
    // Null when no descendant of type T has this object name; the window must be built first. The
    // names are Chinese, hence the conversion from UTF-8.
    template <typename T>
    T* find(const char* name) const { return window->findChild<T*>(QString::fromUtf8(name)); }
  };

 private slots:
  // The seller sees where the data is kept before any download writes its own status.
  void statusLineNamesTheRunDirectory() {
    Fixture f;
    const QString note = QStringLiteral("运行目录 (用户数据目录): /home/seller/.local/share/quillmark");
    // Built by hand, not by open(), because the note is passed as the last option.
    f.window = std::make_unique<MainWindow>(f.state, f.desktop,
                                            MainWindowOptions{false, false, false, {}, note.toStdString()});
    QCOMPARE(f.find<QLabel>("状态文本")->text(), note);
    QCOMPARE(f.find<QLabel>("状态文本")->toolTip(), note);
  }

  void controlsHaveTheirNamesPlacesAndInitialVisibility() {
    Fixture f;
    f.open();
    QCOMPARE(f.window->size(), QSize(810, 550));
    QCOMPARE(f.window->windowTitle(), QString("Vantrel-Quillmark2006"));
    QVERIFY(f.window->windowFlags() & Qt::FramelessWindowHint);
    struct Expected { const char* name; QRect geometry; bool shown; };
    // Each rectangle is in its parent's coordinates, so {8, 8} does not have to lie near the
    // window's own corner.
    const Expected controls[] = {
        {"最小化", {741, 8, 17, 17}, true},       {"最小化1", {762, 8, 17, 17}, true},
        {"关闭", {783, 8, 17, 17}, true},         {"数据搜索", {516, 62, 104, 39}, true},
        {"使用帮助", {652, 62, 104, 39}, true},    {"透明标签12", {368, 56, 124, 17}, true},
        {"透明标签9", {368, 82, 56, 17}, true},   {"高级选择夹1", {11, 101, 788, 438}, true},
        {"树型框1", {8, 8, 167, 379}, true},      {"超级列表框1", {174, 8, 609, 380}, true},
        {"图片框3", {8, 385, 167, 46}, true},     {"画板2", {174, 387, 609, 44}, true},
        {"画板1", {208, 43, 525, 296}, false},    {"状态文本", {1, 270, 522, 24}, true},
        {"关闭2", {500, 5, 17, 17}, true},        {"外形框1", {216, 59, 525, 350}, false},
        {"画板4", {344, 152, 264, 64}, false},    {"画板5", {305, 150, 304, 67}, false},
        {"画板3", {714, 451, 384, 200}, false},   {"分组框4", {9, 180, 773, 252}, true},
        {"Help1", {50, 20, 251, 97}, false},      {"Help2", {400, 50, 311, 63}, false},
        {"Help3", {500, 300, 229, 101}, false},   {"标签10", {72, 102, 400, 20}, false},
        {"登陆提示_标签", {8, 8, 775, 25}, false}, {"导入面板", {305, 146, 304, 84}, false},
    };
    for (const Expected& c : controls) {
      QWidget* widget = f.find<QWidget>(c.name);
      QVERIFY2(widget, c.name);
      QCOMPARE(widget->geometry(), c.geometry);
      // isHidden() and not isVisible(): the window was never shown, so isVisible() would be false
      // for every control here.
      QVERIFY2(!widget->isHidden() == c.shown, c.name);
    }
    const std::pair<const char*, const char*> captions[] = {
        {"按钮4", "全选"}, {"按钮5", "全不选"}, {"按钮6", "删除已选商品"}, {"按钮10", "清空所有数据"},
        {"按钮11", "参数设置"}, {"按钮3", "导出商品文件"}, {"按钮2", "下载商品属性"}};
    for (const auto& [name, caption] : captions) {
      auto* button = f.find<QPushButton>(name);
      QVERIFY2(button, name);
      QCOMPARE(button->text(), QString::fromUtf8(caption));
      // Of these buttons only 按钮2 starts hidden.
      QCOMPARE(button->isHidden(), QString(name) == "按钮2");
    }
    QCOMPARE(f.find<QLabel>("透明标签12")->text(), QString("不会使用请点击这里."));
    QCOMPARE(f.find<QGroupBox>("分组框4")->title(), QString("软 件 说 明"));
  }

  // The button of the page on show is disabled and the other one enabled, so each click here lands
  // on the button that leads away.
  void pageSwitchKeepsTheTwoButtonsOpposite() {
    Fixture f;
    f.open();
    auto* data = f.find<QPushButton>("数据搜索");
    auto* help = f.find<QPushButton>("使用帮助");
    QCOMPARE(f.window->currentPage(), 0);
    QVERIFY(!data->isEnabled() && help->isEnabled());
    QTest::mouseClick(help, Qt::LeftButton);
    QCOMPARE(f.window->currentPage(), 1);
    QVERIFY(data->isEnabled() && !help->isEnabled());
    QTest::mouseClick(data, Qt::LeftButton);
    QCOMPARE(f.window->currentPage(), 0);
    QVERIFY(!data->isEnabled() && help->isEnabled());
  }

  void hintPicturesShowOnTheInnerAreaOnly() {
    Fixture f;
    f.open();
    auto* timer = f.window->findChild<QTimer*>("时钟1");
    QVERIFY(timer);
    // The label is 124 by 17, so its points run from 0 to 123 and from 0 to 16. Points 2 to 122
    // across and 2 to 15 down count as inside; x 1 or 123 and y 1 or 16 are already outside. The
    // first outer move must hide the pictures, the later ones must not bring them back.
    const struct { int x, y; bool shown; } moves[] = {
        {2, 2, true}, {122, 15, true}, {60, 8, true},
        {1, 8, false}, {60, 1, false}, {123, 8, false}, {60, 16, false}, {0, 0, false},
    };
    for (const auto& m : moves) {
      f.window->onHintLabelMouseMove(m.x, m.y);
      QCOMPARE(f.window->hintPicturesShown(), m.shown);
      // The timer runs exactly as long as the pictures show.
      QCOMPARE(timer->isActive(), m.shown);
      QCOMPARE(f.find<QLabel>("Help3")->isHidden(), !m.shown);
    }
    // Through the label's own mouse events as well.
    auto* label = f.find<QLabel>("透明标签12");
    f.window->show();
    QTest::mouseMove(label, QPoint(60, 8));
    // Qt delivers moves without a pressed button only to a widget with mouse tracking on, so the
    // pictures are expected only in that case.
    QTRY_VERIFY(f.window->hintPicturesShown() || !label->hasMouseTracking());
  }

  void helpLinksAndClosingOpenTheMakersPagesOnlyWhenItsHostIsSet() {
    for (const char* link : {"透明标签12", "透明标签9", "图片框3"}) {
      // A new window for each link, since the click leaves the previous one on page 1.
      Fixture f;
      f.open();
      QCOMPARE(f.window->currentPage(), 0);
      QTest::mouseClick(f.find<QWidget>(link), Qt::LeftButton);
      QVERIFY2(f.window->currentPage() == 1, link);  // no maker's site: the program's own help
      f.window->close();
      QVERIFY(f.desktop.openedAddresses().empty());
    }
    Fixture f;
    f.state.endpoints.makerSite = "http://maker.example";
    f.open();
    QTest::mouseClick(f.find<QLabel>("透明标签12"), Qt::LeftButton);
    QTest::mouseClick(f.find<QLabel>("图片框3"), Qt::LeftButton);
    f.window->close();
    f.window.reset();  // closing steps run once
    // One address for each click, in click order, then the one opened on closing. Closing steps
    // that ran again on destruction would add a fourth entry.
    const std::vector<std::string> expected{"http://maker.example/Copy/Help.html", "http://maker.example",
                                            "http://maker.example?Brevolt2006"};
    QCOMPARE(f.desktop.openedAddresses(), expected);
  }

  void theBrowserEngineStartsOnlyWhenTheHelpPageIsShown() {
    Fixture f;
    // The first option is true here, unlike in open().
    f.window = std::make_unique<MainWindow>(f.state, f.desktop, MainWindowOptions{true, false, false});
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    auto* place = f.find<DeferredWebView>("帮助网页");
    // No child widget may exist before the help page is shown: the web view is made on demand.
    QVERIFY(place->children().isEmpty());
    f.window->showHelpPage();
    QVERIFY(place->started());
    // Takes the first widget below the placeholder; the cast gives null if that is not a WebView.
    auto* view = qobject_cast<WebView*>(place->findChild<QWidget*>());
    QVERIFY(view);
    QCOMPARE(view->url(), QUrl("qrc:/help/help.html"));
    QCOMPARE(view->widget()->size(), QSize(765, 230));
    // The callback shares ownership of the flag, so a load that ends after a failed check has left
    // this function still writes to live memory.
    auto loaded = std::make_shared<bool>(false);
    view->onLoadFinished([loaded] { *loaded = true; });
    QTRY_VERIFY_WITH_TIMEOUT(*loaded, 30000);
    f.window->showDataPage();
    // Called from the data page, so it has to switch the page as well as add the section to the
    // address, in the same view.
    f.window->showHelpSection(QStringLiteral("settings"));  // the settings panel's help links
    QCOMPARE(f.window->currentPage(), 1);
    QCOMPARE(view->url(), QUrl("qrc:/help/help.html#settings"));
  }

  void panelCloseButtonsHideTheirPanels() {
    Fixture f;
    f.open();
    auto* download = f.find<QWidget>("画板1");
    auto* attributes = f.find<QWidget>("画板3");
    // Shown directly and not through the window's own controls, so both panels can be open at
    // once.
    download->show();
    attributes->show();
    QTest::mouseClick(f.find<QPushButton>("关闭2"), Qt::LeftButton);
    QTest::mouseClick(f.find<QPushButton>("封面_关闭钮1"), Qt::LeftButton);
    QVERIFY(download->isHidden());
    QVERIFY(attributes->isHidden());
  }

  void clockCheckAtStartWarnsWhenTheTimePageIsSixMinutesOff() {
    test::LoopbackServer server;
    server.serve("/six", "<b>15/12/2026 10:06:00</b>");
    server.serve("/five", "<b>15/12/2026 10:05:00</b>");
    // With the clock at 10:00:00, a page saying 10:06:00 must warn, while 10:05:00, exactly five
    // minutes off, must not.
    for (const auto& [path, warned] : {std::pair{"/six", true}, std::pair{"/five", false}}) {
      Fixture f;
      // Clock and time page are set before open(), because the check belongs to the window's
      // start.
      f.clock->set({2026, 12, 15, 10, 0, 0});
      f.state.endpoints.timePage = server.address(path);
      f.open();
      auto* label = f.find<QLabel>("标签10");
      if (warned) {
        QTRY_VERIFY(!label->isHidden());
      } else {
        // That a warning stays away cannot be polled for, so the test gives it half a second to
        // appear.
        QTest::qWait(500);
        QVERIFY(label->isHidden());
      }
    }
  }
};

}  // namespace qm

// Supplies main() with a QApplication and runs the private slots as tests. The .moc include below
// is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(qm::MainWindowTest)
#include "main_window_test.moc"
