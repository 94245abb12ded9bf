/*
 * Exercises the group tree and the product list of the main window on a small stored database.
 * Input goes in as mouse clicks, keys, model edits and menu actions, and the results are read back
 * from the list's model, the core product list and the recorded messages. A change of group fills
 * the list from the store, while sorting and ticking work on the rows already listed. Products
 * written straight to the store appear only after a new fill, and results that may come later are
 * waited for.
 */
#include <QAbstractItemModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

#include "ui/window/main_window.h"
#include "ui/window_run_directory.h"
#include "groups/category_file.h"
#include "support/fixed_clock.h"
#include "support/recording_desktop.h"
#include "support/stored_products.h"
#include "support/temp_dir.h"

namespace qm {

class ProductListViewTest : public QObject {
  Q_OBJECT

  // A run directory with two groups below 默认分组 and a few products, and the window on it.
  struct Fixture : test::WindowRunDirectory {

    Fixture() {
      test::writeFile(state.paths.groupFile,
                      serializeCategoryFile({{"所有分组", 0, 0, 0, 3, 1}, {"默认分组", 0, 0, 0, 2, 2}, {"鞋", 0, 0, 0, 0, 3}}));
      ProductStore store(state.paths.databaseFile);
      if (store.open()) qFatal("the product database did not open");
      // The stored order b, c, a differs from the order by title (a, b, c) and from falling price
      // (b, a, c), so each order can be recognised. Only b has an attribute text, and 靴子 lies in
      // the child group and must not show under 默认分组.
      test::storeProducts(store, {{"b", "默认分组", "100", "1", "颜色:红"}, {"c", "默认分组", "9.5"},
                                  {"a", "默认分组", "10"}, {"靴子", "默认分组-鞋"}});
      // Closed before the window is built, which opens on the finished data.
      store.close();
      window = std::make_unique<MainWindow>(state, desktop, MainWindowOptions{false, false, false});
      window->show();
    }
    QTreeView* tree() const { return window->findChild<QTreeView*>("树型框1"); }
    QTreeView* list() const { return window->findChild<QTreeView*>("超级列表框1"); }
    QStringList column(int c) const {
      QStringList out;
      // Reads the rows in the order the list shows them, so comparing a column also checks the
      // sort.
      for (int r = 0; r < list()->model()->rowCount(); ++r) out << list()->model()->index(r, c).data().toString();
      return out;
    }
    QModelIndex treeIndex(const QString& name) const {
      // Searches all levels from the first top row and stops at the first exact match. A name that
      // is missing gives an invalid index.
      const auto found = tree()->model()->match(tree()->model()->index(0, 0), Qt::DisplayRole, name, 1,
                                                Qt::MatchExactly | Qt::MatchRecursive);
      return found.isEmpty() ? QModelIndex() : found.first();
    }
    QMenu* menu(const char* name) const { return window->findChild<QMenu*>(name); }
    QAction* menuAction(const char* menuName, const char* caption) const {
      // findChild compares object names, so this relies on each action being named like its
      // caption, and gives null when none is.
      return menu(menuName)->findChild<QAction*>(QString::fromUtf8(caption));
    }
    QStringList menuEntries(const char* name) const {
      QStringList out;
      // Separators become "-", so a comparison covers the grouping of the menu as well as its
      // entries.
      for (QAction* action : window->findChild<QMenu*>(name)->actions()) out << (action->isSeparator() ? "-" : action->text());
      return out;
    }
  };

 private slots:
  void startShowsTheTreeAndListsTheFirstGroup() {
    Fixture f;
    const QModelIndex root = f.treeIndex("所有分组");
    QVERIFY(root.data(Qt::FontRole).value<QFont>().bold());
    QVERIFY(f.tree()->isExpanded(root));
    // The start selects the first real group and not the root above it.
    QCOMPARE(f.tree()->currentIndex(), f.treeIndex("默认分组"));
    QCOMPARE(f.state.currentGroupKey.get(), std::string("默认分组"));
    QCOMPARE(f.column(1), QStringList({"b", "c", "a"}));
    // The column tells only whether a product has attributes: b was stored with 颜色:红, the other
    // two without.
    QCOMPARE(f.column(3), QStringList({"有属性", "无属性", "无属性"}));
    QAbstractItemModel* model = f.list()->model();
    // The number in brackets is the count of listed products.
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QString("宝贝标题[3]"));
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QString("商品价格"));
    QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QString("商品属性"));
    QCOMPARE(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(model->index(0, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    const int widths[] = {20, 400, 80, 80};
    for (int c = 0; c < 4; ++c) QCOMPARE(f.list()->columnWidth(c), widths[c]);
    QCOMPARE(f.menuEntries("树型框菜单"), QStringList({"添加分组", "删除分组", "-", "修改分组"}));
    QCOMPARE(f.menuEntries("列表框菜单"),
             QStringList({"查看选定商品", "删除选定商品", "去重复勾选商品", "复制勾选商品连接", "-", "按店铺搜索商品",
                          "按类目搜索商品", "按商品地址搜索", "导入淘宝助理数据包", "发布前检查", "-", "勾选所有商品", "高级勾选商品", "取消所有勾选",
                          "删除勾选商品", "-", "登陆淘宝帐号", "补全商品属性"}));
    QVERIFY(!(f.tree()->model()->flags(root) & Qt::ItemIsEditable));  // the root keeps its name
  }

  void headerClicksSortWithTheSharedDirection() {
    Fixture f;
    QHeaderView* header = f.list()->header();
    // Header clicks go to the viewport, 10 pixels inside the section's left edge, which is clear
    // of the handle that resizes the column on its right.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 10, 5));
    QCOMPARE(f.column(1), QStringList({"a", "b", "c"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 10, 5));
    // The direction flips with each sorting click, even on another column: title came first and
    // rose, so price now falls. Prices compare as numbers, since as text 9.5 would come before
    // 100.
    QCOMPARE(f.column(2), QStringList({"100", "10", "9.5"}));
    QCOMPARE(header->sortIndicatorSection(), 2);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(3) + 10, 5));
    QCOMPARE(header->sortIndicatorSection(), 2);  // the attributes column does not sort
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 10, 5));
    // The click on the attributes column did not use up a turn: the last direction was descending,
    // so this click gives ascending.
    QCOMPARE(header->sortIndicatorSection(), 1);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    f.tree()->setCurrentIndex(f.treeIndex("鞋"));  // a fill in stored order
    QTRY_COMPARE(f.column(1), QStringList({"靴子"}));
    // Qt uses section -1 for no sort indicator, which fits rows that are back in stored order.
    QCOMPARE(header->sortIndicatorSection(), -1);
  }

  void aTitleCutOffByItsColumnShowsWholeAsATooltip() {
    Fixture f;
    const QString longTitle = QString(60, QChar(0x978B));  // 60 × 鞋: wider than the column
    test::storeProducts(f.state.productStore, {{longTitle.toStdString(), "默认分组", "1"}});
    // The product was written behind the list's back, so the group has to be filled again before
    // it shows.
    f.state.productList.fill({std::string("默认分组"), ProductOrder::Stored});
    QAbstractItemModel* model = f.list()->model();
    QTRY_COMPARE(model->rowCount(), 4);
    for (int r = 0; r < model->rowCount(); ++r) {
      const QModelIndex title = model->index(r, 1);
      const QRect place = f.list()->visualRect(title);
      // The tooltip event is built by hand, since no mouse really rests on the row. The view finds
      // the row by the viewport position and places the tip by the global one.
      QHelpEvent event(QEvent::ToolTip, place.center(), f.list()->viewport()->mapToGlobal(place.center()));
      // Clears the previous row's tip, which would otherwise count as shown for this row.
      QToolTip::hideText();
      QCoreApplication::sendEvent(f.list()->viewport(), &event);
      const bool cut = title.data().toString() == longTitle;
      // Hiding a tooltip can take a moment, so the state is waited for in both directions.
      QTRY_COMPARE(QToolTip::isVisible(), cut);
      if (cut) QCOMPARE(QToolTip::text(), longTitle);
    }
  }

  void checkBoxesAndButtonsReachTheCoreList() {
    Fixture f;
    QAbstractItemModel* model = f.list()->model();
    // Row 1 is c in the stored order b, c, a.
    QVERIFY(model->setData(model->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(f.state.productList.checkedRows(false).titles, std::vector<std::string>{"c"});
    // Row 2 was not ticked before, so finding it ticked shows that this button ticks rows beyond
    // the one already set.
    QTest::mouseClick(f.window->findChild<QPushButton*>("按钮4"), Qt::LeftButton);
    QCOMPARE(model->index(2, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QTest::mouseClick(f.window->findChild<QPushButton*>("按钮5"), Qt::LeftButton);
    QVERIFY(f.state.productList.checkedRows(false).titles.empty());

    // Row 0 is b, the only tick left when the delete starts.
    model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    QTest::mouseClick(f.window->findChild<QPushButton*>("按钮6"), Qt::LeftButton);  // deletes on a thread
    QTRY_COMPARE(f.column(1), QStringList({"c", "a"}));
  }

  // The delete asks with Cancel as the default; a confirmed delete keeps the sort, the place in
  // the list and the ticks of the products that stay.
  void deletingAsksFirstAndKeepsSortPlaceAndTicks() {
    Fixture f;
    std::vector<test::StoredProduct> many;
    // Numbering from 100 gives each name three digits, so text order equals number order. The 80
    // titles z100 to z179 join b, c and a for 83 rows.
    for (int i = 0; i < 80; ++i) many.push_back({"z" + std::to_string(100 + i), "默认分组", std::to_string(i)});
    test::storeProducts(f.state.productStore, many);
    f.state.productList.fill({std::string("默认分组"), ProductOrder::Stored});
    QTreeView* list = f.list();
    QAbstractItemModel* model = list->model();
    QTRY_COMPARE(model->rowCount(), 83);
    QHeaderView* header = list->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 10, 5));
    QCOMPARE(f.column(1).mid(0, 3), QStringList({"a", "b", "c"}));
    model->setData(model->index(1, 0), Qt::Checked, Qt::CheckStateRole);   // b
    // Sorted by title, a, b and c take rows 0 to 2 and z100 row 3, so row 50 is z147.
    model->setData(model->index(50, 0), Qt::Checked, Qt::CheckStateRole);  // z147
    // Half way down, a jump to either end would change the value.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
    const int place = list->verticalScrollBar()->value();
    QVERIFY(place > 0);

    f.desktop.answerNext(MessageAnswer::Cancel);
    QTest::mouseClick(f.window->findChild<QPushButton*>("按钮6"), Qt::LeftButton);
    QTRY_COMPARE(f.desktop.messages().size(), std::size_t(1));
    const Message question = f.desktop.messages().back();
    QCOMPARE(QString::fromStdString(question.text), QString("确定删除选中的 2 件商品吗?"));
    QCOMPARE(question.defaultAnswer, std::optional<MessageAnswer>(MessageAnswer::Cancel));
    // Leaves time for a wrongly started delete to take effect before the rows are counted.
    QTest::qWait(50);
    QCOMPARE(model->rowCount(), 83);

    model->setData(model->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    model->setData(model->index(2, 0), Qt::Checked, Qt::CheckStateRole);  // c
    // Only a is highlighted while c and z147 are ticked, which separates deleting the selection
    // from deleting the ticks.
    f.list()->selectionModel()->select(model->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    f.menuAction("列表框菜单", "删除选定商品")->trigger();  // a, answered Ok
    QCOMPARE(f.desktop.messages().back().text, std::string("确定删除选中的 1 件商品吗?"));
    QTRY_COMPARE(model->rowCount(), 82);
    // With a gone, c and z147 have each moved up one row and must still carry their ticks.
    QCOMPARE(f.state.productList.checkedRows(false).titles, (std::vector<std::string>{"c", "z147"}));
    QCOMPARE(list->verticalScrollBar()->value(), place);
    QTest::mouseClick(f.window->findChild<QPushButton*>("按钮6"), Qt::LeftButton);
    // The button removes the two ticked products, c and z147, which takes 82 rows to 80.
    QTRY_COMPARE(model->rowCount(), 80);
    QCOMPARE(f.column(1).mid(0, 2), QStringList({"b", "z100"}));  // still by title
    QCOMPARE(header->sortIndicatorSection(), 1);
    QCOMPARE(list->verticalScrollBar()->value(), place);
  }

  void ticksFollowTheirProductsThroughSorts() {
    Fixture f;
    QAbstractItemModel* model = f.list()->model();
    model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);  // b
    model->setData(model->index(2, 0), Qt::Checked, Qt::CheckStateRole);  // a
    QHeaderView* header = f.list()->header();
    for (int column : {2, 1, 2}) {
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(column) + 10, 5));
      for (int r = 0; r < 3; ++r) {
        const QString title = model->index(r, 1).data().toString();
        // b and a were ticked and c was not, so the title alone tells the expected state whatever
        // row the product is in.
        QCOMPARE(model->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked, title != "c");
      }
    }
    f.tree()->setCurrentIndex(f.treeIndex("鞋"));
    QTRY_COMPARE(f.column(1), QStringList({"靴子"}));
    // Row 0 now holds a product of another group, so a tick remembered by row number would show up
    // here.
    QCOMPARE(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
  }

  void spaceTicksTheHighlightedRowAndUnticksItAgain() {
    Fixture f;
    QTreeView* list = f.list();
    QAbstractItemModel* model = list->model();
    QTest::keyClick(list, Qt::Key_Space);  // nothing highlighted: nothing ticked
    QVERIFY(f.state.productList.checkedRows(false).titles.empty());
    // The click lands on the title column, which highlights the row without ticking it. Only the
    // key after it changes the box.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(1, 1)).center());
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(f.state.productList.checkedRows(false).titles, std::vector<std::string>{"c"});
    QCOMPARE(model->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QTest::keyClick(list, Qt::Key_Space);
    QVERIFY(f.state.productList.checkedRows(false).titles.empty());
  }

  // Ctrl+A ticks every row, Delete asks to delete the ticked ones, Enter opens the current row's
  // product view, F5 reads the group again.
  void theListsKeysTickDeleteOpenAndRefresh() {
    Fixture f;
    f.window->activateWindow();
    // Keyboard focus belongs to the active window, so the keys below would depend on chance
    // without this wait.
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QTreeView* list = f.list();
    QAbstractItemModel* model = list->model();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.state.productList.checkedRows(false).titles.size(), std::size_t(3));
    // Cancel keeps all three products, so the refresh below starts from a known count.
    f.desktop.answerNext(MessageAnswer::Cancel);
    QTest::keyClick(list, Qt::Key_Delete);
    QTRY_COMPARE(f.desktop.messages().size(), std::size_t(1));
    QCOMPARE(f.desktop.messages().back().text, std::string("确定删除选中的 3 件商品吗?"));
    QCOMPARE(model->rowCount(), 3);
    test::storeProducts(f.state.productStore, {{"d", "默认分组"}});
    // The key goes to the window and not to the list. The fourth row can come only from reading
    // the store again.
    QTest::keyClick(f.window.get(), Qt::Key_F5);
    QTRY_COMPARE(model->rowCount(), 4);
    // Enter works on the current row, so one has to be set after the refill.
    list->setCurrentIndex(model->index(0, 1));
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(f.window->findChild<QDialog*>("商品详情"));
  }

  // The focus gives the list a current row without highlighting it, and ticking a box moves
  // nothing: only a highlighted row is "selected".
  void deleteSelectedTakesOnlyTheHighlightedRow() {
    Fixture f;
    QTreeView* list = f.list();
    QAbstractItemModel* model = list->model();
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    list->setFocus(Qt::TabFocusReason);
    // The click is in column 0, on the check box of a: it ticks the product but leaves the
    // highlight and the current row alone.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(2, 0)).center());
    QCOMPARE(f.state.productList.checkedRows(false).titles, std::vector<std::string>{"a"});
    QVERIFY(list->selectionModel()->selectedRows().isEmpty());
    QCOMPARE(list->currentIndex().row(), 0);  // Qt's own current row, never highlighted

    // A spot near the bottom edge, checked on the next line to be clear of the three rows, so the
    // right click there hits no product.
    const QPoint below(list->viewport()->width() / 2, list->viewport()->height() - 5);
    QVERIFY(!list->indexAt(below).isValid());
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, below);
    // QTest::mouseClick sends only press and release. The context menu event that a real right
    // click brings along has to be sent separately.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, below, list->viewport()->mapToGlobal(below));
    QApplication::sendEvent(list->viewport(), &rightClick);
    QTRY_VERIFY(f.menu("列表框菜单")->isVisible());
    f.menu("列表框菜单")->hide();
    f.menuAction("列表框菜单", "删除选定商品")->trigger();
    // Row 0 is current and a is ticked, yet neither counts as selected, so nothing goes and no
    // question is asked.
    QCOMPARE(f.column(1), QStringList({"b", "c", "a"}));
    QVERIFY(f.desktop.messages().empty());

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(1, 1)).center());
    f.menuAction("列表框菜单", "删除选定商品")->trigger();
    QCOMPARE(f.column(1), QStringList({"b", "a"}));
    QVERIFY(list->selectionModel()->selectedRows().isEmpty());  // the refill highlights nothing
    // A second use without a new highlight must not take the row that moved into the deleted one's
    // place.
    f.menuAction("列表框菜单", "删除选定商品")->trigger();
    QCOMPARE(f.column(1), QStringList({"b", "a"}));
  }

  void rightClickSelectsTheGroupBeforeTheMenuAndDownloadsKeepTheList() {
    Fixture f;
    const QModelIndex shoes = f.treeIndex("鞋");
    const QPoint at = f.tree()->visualRect(shoes).center();
    // Emits the signal the tree sends on a right click, with the position of a group that is not
    // the current one.
    emit f.tree()->customContextMenuRequested(at);
    auto* menu = f.window->findChild<QMenu*>("树型框菜单");
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
    // The group has already changed while the menu is up, so the menu's actions apply to the group
    // that was clicked.
    QCOMPARE(f.state.currentGroupKey.get(), std::string("默认分组-鞋"));
    QCOMPARE(f.column(1), QStringList({"靴子"}));

    // During a download the list must stay on its group: choosing another in the tree changes
    // neither the key nor the rows.
    f.state.run.downloading = true;
    f.tree()->setCurrentIndex(f.treeIndex("默认分组"));
    QCOMPARE(f.state.currentGroupKey.get(), std::string("默认分组-鞋"));
    QCOMPARE(f.column(1), QStringList({"靴子"}));
  }

  void theRootGroupCannotBeDeletedOrRenamedFromTheMenu() {
    Fixture f;
    auto* menu = f.window->findChild<QMenu*>("树型框菜单");
    // The root comes twice with an ordinary group between, so the entries have to be enabled again
    // after the root and disabled again on the way back.
    for (const char* group : {"所有分组", "鞋", "所有分组"}) {
      emit f.tree()->customContextMenuRequested(f.tree()->visualRect(f.treeIndex(group)).center());
      QTRY_VERIFY(menu->isVisible());
      menu->hide();
      const bool root = QString::fromUtf8(group) == "所有分组";
      for (QAction* action : menu->actions())
        if (!action->isSeparator())
          QVERIFY2(action->isEnabled() == (!root || action->text() == "添加分组"), qPrintable(action->text()));
    }
  }

  void editingANameRenamesTheGroupAndItsProducts() {
    Fixture f;
    const QModelIndex shoes = f.treeIndex("鞋");
    f.tree()->setCurrentIndex(shoes);
    // Writing the edit role is what the tree's inline editor does when a name is confirmed.
    QVERIFY(f.tree()->model()->setData(shoes, QString("靴"), Qt::EditRole));
    QCOMPARE(f.treeIndex("靴").isValid(), true);
    // The key is the path of names joined by "-", so renaming 鞋 to 靴 turns 默认分组-鞋 into 默认分组-靴, and
    // the stored products have to move to the new key too.
    QCOMPARE(f.state.currentGroupKey.get(), std::string("默认分组-靴"));
    QCOMPARE(test::titlesUnder(f.state.productStore, "默认分组-靴"), std::vector<std::string>{"靴子"});
    // A refused name makes setData return false and shows the user a message.
    QVERIFY(!f.tree()->model()->setData(f.treeIndex("靴"), QString("a?"), Qt::EditRole));
    QCOMPARE(QString::fromStdString(f.desktop.messages().back().title), QString("友情提示"));
  }
};

}  // namespace qm

QTEST_MAIN(qm::ProductListViewTest)
#include "product_list_view_test.moc"
