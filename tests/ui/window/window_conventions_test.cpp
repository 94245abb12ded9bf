// The desktop conventions of the main window: Esc closes the panel on top, one panel at a time
// over the list, every control says what it does, and the window opens where it was closed,
// showing the group it showed.
#include <algorithm>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTreeView>

#include "groups/category_file.h"
#include "settings/window_place.h"
#include "support/fixed_clock.h"
#include "support/recording_desktop.h"
#include "support/temp_dir.h"
#include "ui/window/main_window.h"

namespace qm {

class WindowConventionsTest : public QObject {
  Q_OBJECT

  struct Fixture {
    test::TempDir dir;
    bool grouped = (test::writeFile(dir.file("Category.sdb"), serializeCategoryFile({{"所有分组", 0, 0, 0, 3, 1},
                                                                                       {"默认分组", 0, 0, 0, 2, 2},
                                                                                       {"鞋", 0, 0, 0, 0, 3}})),
                    true);
    test::RecordingDesktop desktop;
    std::unique_ptr<ProcessState> state;
    std::unique_ptr<MainWindow> window;

    Fixture() { open(); }
    ~Fixture() { close(); }
    void open() {
      state = std::make_unique<ProcessState>(AppPaths::fromRunDirectory(dir.str()), std::make_shared<test::FixedClock>());
      window = std::make_unique<MainWindow>(*state, desktop, MainWindowOptions{false, false, false});
    }
    void close() {
      window.reset();
      state.reset();
    }
    template <typename T>
    T* find(const char* name) const { return window->findChild<T*>(QString::fromUtf8(name)); }
    void openDownloadPanel() const {
      find<QMenu>("列表框菜单")->findChild<QAction*>(QStringLiteral("按商品地址搜索"))->trigger();
    }
    // The group the tree shows selected once the window is up, not only current.
    QString shownGroup() const {
      window->show();
      if (!QTest::qWaitForWindowExposed(window.get())) return "not shown";
      const QModelIndexList shown = find<QTreeView>("树型框1")->selectionModel()->selectedIndexes();
      return shown.size() == 1 ? shown.front().data().toString() : QString::number(shown.size()) + " selected";
    }
    void pressEscape() const { QTest::keyClick(window.get(), Qt::Key_Escape); }
  };

 private slots:
  void escapeClosesThePanelOnTopAndOnlyOnePanelShows() {
    Fixture f;
    f.window->show();
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    auto* download = f.find<QWidget>("画板1");
    auto* settings = f.find<QWidget>("外形框1");
    auto* attributes = f.find<QWidget>("画板3");
    auto* settingsButton = f.find<QPushButton>("按钮11");

    f.openDownloadPanel();
    QVERIFY(download->isVisible());
    QTest::mouseClick(settingsButton, Qt::LeftButton);  // the settings would cover 开始
    QVERIFY(settings->isVisible());
    QVERIFY(download->isHidden());
    f.openDownloadPanel();
    QVERIFY(download->isVisible());
    QVERIFY(settings->isHidden());

    f.pressEscape();
    QVERIFY(download->isHidden());
    QTest::mouseClick(settingsButton, Qt::LeftButton);
    QVERIFY(settings->isVisible());
    f.pressEscape();
    QVERIFY(settings->isHidden());
    attributes->show();
    f.pressEscape();
    QVERIFY(attributes->isHidden());
  }

  // Esc on the settings panel is its 关 闭: what was not saved is dropped.
  void escapeOnTheSettingsDropsWhatWasNotSaved() {
    Fixture f;
    f.window->show();
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QTest::mouseClick(f.find<QPushButton>("按钮11"), Qt::LeftButton);
    auto* wireless = f.find<QAbstractButton>("选择框9");
    QVERIFY(wireless->isChecked());
    QTest::mouseClick(wireless, Qt::LeftButton);
    QVERIFY(!wireless->isChecked());
    f.pressEscape();
    QVERIFY(wireless->isChecked());
  }

  void everyNamedButtonAndOptionSaysWhatItDoes() {
    Fixture f;
    int seen = 0;
    for (QAbstractButton* button : f.window->findChildren<QAbstractButton*>()) {
      if (button->objectName().isEmpty() || qobject_cast<QTabBar*>(button->parentWidget())) continue;  // Qt's own parts
      ++seen;
      QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
    }
    QVERIFY(seen > 20);
    for (const char* name : {"单选框1", "单选框2"})
      QVERIFY2(f.find<QWidget>(name)->toolTip().startsWith(QStringLiteral("暂不支持")), name);
    for (const char* entry : {"按店铺搜索商品", "按类目搜索商品"})
      QVERIFY(f.find<QMenu>("列表框菜单")->findChild<QAction*>(QString::fromUtf8(entry))->toolTip().startsWith(QStringLiteral("暂不支持")));
  }

  void theWindowOpensWhereItWasClosedShowingTheSameGroup() {
    Fixture f;
    QCOMPARE(f.state->currentGroupKey.get(), std::string("默认分组"));  // first start: index 1
    f.state->groupTree.select(2);
    QCOMPARE(f.state->currentGroupKey.get(), std::string("默认分组-鞋"));
    f.window->move(30, 40);
    f.close();
    QCOMPARE(loadWindowPlace(f.dir.file("Config.ini")), (WindowPlace{30, 40, "默认分组-鞋", 810, 550, false}));

    f.open();
    QCOMPARE(f.window->pos(), QPoint(30, 40));
    QCOMPARE(f.state->currentGroupKey.get(), std::string("默认分组-鞋"));
    QCOMPARE(f.shownGroup(), QStringLiteral("鞋"));
    f.close();

    // A place on no screen and a group that is gone: centred on 默认分组.
    QCOMPARE(saveWindowPlace(f.dir.file("Config.ini"), {-30000, 40, "不存在"}), std::string());
    f.open();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(f.window->geometry().center(), screen.center());
    QCOMPARE(f.state->currentGroupKey.get(), std::string("默认分组"));
    QCOMPARE(f.shownGroup(), QStringLiteral("默认分组"));
  }

  // Larger, the list and the tree take the room and the frame's buttons stay in the corner; the
  // size is kept for the next start; never below the smallest size.
  void resizingGrowsTheListAndTheTreeAndIsKept() {
    Fixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    auto* list = f.find<QTreeView>("超级列表框1");
    auto* tree = f.find<QTreeView>("树型框1");
    const QSize listBefore = list->size();
    const int treeBefore = tree->height();
    f.window->resize(1200, 760);
    QCOMPARE(list->size(), listBefore + QSize(390, 210));
    QCOMPARE(tree->height(), treeBefore + 210);
    auto* buttonBar = f.find<QWidget>("画板2");
    QCOMPARE(buttonBar->geometry().top(), list->geometry().bottom());  // the bar stays under the list
    QCOMPARE(f.find<QWidget>("关闭")->geometry().right(), 1200 - 11);
    QVERIFY(f.find<QWidget>("画板2")->mapTo(f.window.get(), QPoint(0, 44)).y() <= 760);
    f.window->resize(400, 300);
    QCOMPARE(f.window->size(), QSize(MainWindow::kWidth, MainWindow::kHeight));
    f.window->resize(1100, 700);
    // The display server confirms a size after a moment; the window keeps the size it has.
    QTRY_COMPARE(f.window->size(), QSize(1100, 700));
    f.close();
    QCOMPARE(loadWindowPlace(f.dir.file("Config.ini")).width, std::optional<int>(1100));
    f.open();
    // Within the screen's room: the display's work area can be narrower while other windows of
    // the test run hold a part of it.
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
    const QSize kept(std::clamp(1100, int(MainWindow::kWidth), std::max(int(MainWindow::kWidth), room.width())),
                     std::clamp(700, int(MainWindow::kHeight), std::max(int(MainWindow::kHeight), room.height())));
    QCOMPARE(f.window->size(), kept);
    QCOMPARE(f.find<QTreeView>("超级列表框1")->width(), listBefore.width() + kept.width() - MainWindow::kWidth);
  }

  // The list's keys and the window's: Ctrl+A ticks all, F1 shows the help page, F2 renames while
  // a click on the selected group does not.
  void keysDoWhatADesktopProgramsKeysDo() {
    Fixture f;
    f.window->show();
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QTest::keyClick(f.window.get(), Qt::Key_F1);
    QCOMPARE(f.window->currentPage(), 1);
    f.window->showDataPage();
    auto* tree = f.find<QTreeView>("树型框1");
    const QModelIndex selected = tree->currentIndex();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(selected).center());
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QVERIFY(!tree->indexWidget(selected));  // no name editor
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F2);
    QTRY_VERIFY(tree->indexWidget(tree->currentIndex()));
    QTest::keyClick(tree->indexWidget(tree->currentIndex()), Qt::Key_Escape);
  }
};

}  // namespace qm

QTEST_MAIN(qm::WindowConventionsTest)
#include "window_conventions_test.moc"
