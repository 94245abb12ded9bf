/*
 * Checks the button that empties the product database, together with the busy panel shown over
 * long work. Each test starts a MainWindow on a fresh directory, which creates and opens the
 * database that the test then fills through the shared state. Results arrive through the event
 * loop, so they are awaited with the QTRY macros.
 */
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <thread>

#include "ui/common/busy_panel_view.h"
#include "ui/window/main_window.h"
#include "support/busy_job.h"
#include "support/fixed_clock.h"
#include "support/recording_desktop.h"
#include "support/temp_dir.h"

namespace qm {

class ClearAllButtonTest : public QObject {
  Q_OBJECT

  struct Fixture {
    test::TempDir dir;
    ProcessState state{AppPaths::fromRunDirectory(dir.str()), std::make_shared<test::FixedClock>()};
    test::RecordingDesktop desktop;
    // Last, since its initializer uses the state and the desktop declared above; it is also
    // destroyed before them.
    std::unique_ptr<MainWindow> window =
        std::make_unique<MainWindow>(state, desktop, MainWindowOptions{false, false, false});
    template <typename T>
    T* find(const char* name) const { return window->findChild<T*>(QString::fromUtf8(name)); }
  };

 private slots:
  void creationMakesAndOpensTheDatabaseAndClosingClosesIt() {
    Fixture f;
    QVERIFY(std::filesystem::exists(f.dir.file("Ydata.db")));
    QVERIFY(f.state.productStore.isOpen());
    f.window.reset();
    QVERIFY(!f.state.productStore.isOpen());
  }

  void busyPanelViewChangesTheWidgetsFromAWorkerThread() {
    Fixture f;
    auto* panel = f.find<QFrame>("画板5");
    auto* label = f.find<QLabel>("标签8");
    BusyPanelView view(panel, label);
    // The call comes from a thread other than the one owning the widgets. QTRY_VERIFY runs the
    // event loop while it waits, so a change passed on to the GUI thread can take effect.
    std::thread([&] { view.showWithText("正在删除数据,请稍后...."); }).join();
    QTRY_VERIFY(!panel->isHidden());
    QCOMPARE(label->text(), QString("正在删除数据,请稍后...."));
    std::thread([&] { view.hideWithText("数据导出中...请稍后..."); }).join();
    QTRY_VERIFY(panel->isHidden());
    QCOMPARE(label->text(), QString("数据导出中...请稍后..."));
  }

  void clearButtonDeletesTheDataAndReopens() {
    Fixture f;
    // write returns the error text, so an empty string means the row was stored.
    QCOMPARE(QString::fromStdString(f.state.productStore.write("insert into 商品数据(宝贝名称) values(?)", {"商品"})), QString());
    // Gives the clearing a picture folder to remove.
    std::filesystem::create_directories(f.dir.path() / "images" / "默认分组");
    QTest::mouseClick(f.find<QPushButton>("按钮10"), Qt::LeftButton);
    QTRY_COMPARE(f.desktop.messages().size(), std::size_t{2});
    QCOMPARE(QString::fromStdString(f.desktop.messages()[1].text), QString("清空数据完成!"));
    // Awaited separately, as the completion message may come before the database is open again and
    // the panel hidden.
    QTRY_VERIFY(f.state.productStore.isOpen());
    QTRY_VERIFY(f.find<QFrame>("画板5")->isHidden());
    QCOMPARE(f.find<QLabel>("标签8")->text(), QString("数据导出中...请稍后..."));
    QVERIFY(!std::filesystem::exists(f.dir.path() / "images"));
    QCOMPARE(f.state.productStore.query("select * from 商品数据").rowCount(), std::size_t{0});
  }

  // During a download nothing is cleared: the run would go on storing into an emptied database.
  void clearIsRefusedDuringADownload() {
    Fixture f;
    QCOMPARE(QString::fromStdString(f.state.productStore.write("insert into 商品数据(宝贝名称) values(?)", {"商品"})), QString());
    // Occupies the download slot, so the program sees a running download.
    test::BusyJob download(f.state.jobs.slot(LongJob::Download));
    QTest::mouseClick(f.find<QPushButton>("按钮10"), Qt::LeftButton);
    QTRY_COMPARE(f.desktop.messages().size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(f.desktop.messages()[0].text), QString("正在下载商品, 请等下载结束后再清空数据"));
    download.release();
    QVERIFY(f.state.productStore.isOpen());
    // The row written above is still there, so the refused click deleted nothing.
    QCOMPARE(f.state.productStore.query("select * from 商品数据").rowCount(), std::size_t{1});
  }
};

}  // namespace qm

QTEST_MAIN(qm::ClearAllButtonTest)
#include "clear_all_button_test.moc"
