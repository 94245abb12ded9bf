// Draws the data page with a few groups and products into build/shots/data_page.png, so that a
// person can look at it. Run under a real display (xvfb-run) for real fonts.
#include <QDir>
#include <QTest>
#include <QTreeView>

#include "ui/window/main_window.h"
#include "groups/category_file.h"
#include "support/fixed_clock.h"
#include "support/recording_desktop.h"
#include "support/stored_products.h"
#include "support/temp_dir.h"

namespace qm {

class DataPageScreenshot : public QObject {
  Q_OBJECT
 private slots:
  // Groups and products are written to a temporary run directory before the window is built on the
  // same state, so the page has them from the start.
  void dataPageWithGroupsAndProducts() {
    test::TempDir dir;
    ProcessState state{AppPaths::fromRunDirectory(dir.str()), std::make_shared<test::FixedClock>()};
    test::RecordingDesktop desktop;
    test::writeFile(state.paths.groupFile,
                    serializeCategoryFile({{"所有分组", 0, 0, 0, 3, 1}, {"默认分组", 0, 0, 0, 2, 2}, {"女装", 0, 0, 0, 0, 3},
                                           {"鞋包", 0, 0, 0, 2, 3}, {"运动鞋", 0, 0, 0, 0, 4}, {"数码", 0, 0, 0, 0, 2}}));
    ProductStore store(state.paths.databaseFile);
    // The result of open holds a value on failure, so an empty one is the good case.
    QVERIFY(!store.open().has_value());
    test::storeProducts(store, {{"2024新款纯棉短袖T恤 男士宽松圆领", "默认分组", "39.90", "1", "颜色:白色;尺码:L"},
                                {"夏季冰丝阔腿裤女高腰垂感", "默认分组", "59.00", "2"},
                                {"真皮小白鞋 百搭休闲板鞋", "默认分组", "128", "3", "尺码:38"},
                                {"无线蓝牙耳机 降噪长续航", "默认分组", "199.5", "4"}});
    // Closed first, so that this store no longer has the database open when the window is built.
    store.close();
    MainWindow window(state, desktop, MainWindowOptions{false, false, false});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Ticks the second row, as rows count from 0, through the model rather than by a mouse click,
    // so no pixel position matters.
    window.findChild<QTreeView*>("超级列表框1")->model()->setData(
        window.findChild<QTreeView*>("超级列表框1")->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    // Runs the event loop for a moment so that pending updates are painted before the grab.
    QTest::qWait(200);
    const QString folder = QStringLiteral(QUILLMARK_SHOTS_DIR);
    QDir().mkpath(folder);
    // A picture that cannot be written fails the run.
    QVERIFY(window.grab().save(folder + "/data_page.png"));
  }
};

}  // namespace qm

// Supplies a main that creates the application and runs the private slots. The class is declared
// in a .cpp file, so its moc output has to be included below.
QTEST_MAIN(qm::DataPageScreenshot)
#include "data_page_screenshot.moc"
