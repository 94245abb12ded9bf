/*
 * Measures how long the main window takes to show a very large group tree. The clock covers
 * building the window from the category file, showing it and scrolling to the last group, and the
 * checks on the last row make sure that the time was spent on the full tree.
 */
#include "ui/groups/group_tree_view.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTreeView>

#include "groups/category_file.h"
#include "support/recording_desktop.h"
#include "support/temp_dir.h"
#include "ui/window/main_window.h"

namespace qm {

class GroupTreeViewTest : public QObject {
  Q_OBJECT

 private slots:
  // A seller's tree of 100,000 groups, all shown under the expanded root, is on screen at once.
  void aLargeTreeShowsAtOnce() {
    constexpr int kGroups = 100000;
    test::TempDir dir;
    // The last number of a record is its depth: the root has 1 and its children 2.
    std::vector<TreeItemRecord> records{{"所有分组", 0, 0, 0, kBoldBit | kExpandedBit, 1}, {"默认分组", 0, 0, 0, 0, 2}};
    for (int i = 0; i < kGroups; ++i) records.push_back({"分组" + std::to_string(i), 0, 0, 0, 0, 2});
    test::writeFile(dir.file("Category.sdb"), serializeCategoryFile(records));
    ProcessState state{AppPaths::fromRunDirectory(dir.str())};
    test::RecordingDesktop desktop;

    QElapsedTimer clock;
    clock.start();
    MainWindow window(state, desktop, MainWindowOptions{false, false, false});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* view = window.findChild<QTreeView*>(QStringLiteral("树型框1"));
    QVERIFY(view);
    view->scrollToBottom();
    const QModelIndex root = view->model()->index(0, 0);
    // The extra row is 默认分组, which comes before the numbered groups.
    QCOMPARE(view->model()->rowCount(root), kGroups + 1);
    // With 默认分组 in row 0, 分组0 is in row 1, so row 100000 holds 分组99999.
    const QModelIndex last = view->model()->index(kGroups, 0, root);
    QCOMPARE(last.data().toString(), QString("分组%1").arg(kGroups - 1));
    QVERIFY(view->visualRect(last).isValid());
    const qint64 elapsed = clock.elapsed();
    qInfo("window with %d groups shown and scrolled to the end in %lld ms", kGroups, elapsed);
    QVERIFY2(elapsed < 5000, "the tree took too long to show");
  }
};

}  // namespace qm

QTEST_MAIN(qm::GroupTreeViewTest)
#include "group_tree_view_test.moc"
