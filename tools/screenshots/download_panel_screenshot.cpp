// Draws the download panel during a run and after it into build/shots/, so that a person can look
// at it. Run under a real display (xvfb-run) for real fonts. The item fetch is a stand-in that
// holds its items until the first picture is taken.
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <atomic>
#include <thread>

#include "acquisition/item_list.h"
#include "support/fixed_clock.h"
#include "support/recording_desktop.h"
#include "support/temp_dir.h"
#include "ui/window/main_window.h"

namespace qm {

class DownloadPanelScreenshot : public QObject {
  Q_OBJECT
 private slots:
  void panelDuringAndAfterARun() {
    test::TempDir dir;
    ProcessState state{AppPaths::fromRunDirectory(dir.str()), std::make_shared<test::FixedClock>()};
    test::RecordingDesktop desktop;
    // Shared between this function and the fetch, hence atomic. Like `state`, it is declared
    // before the window and so outlives it.
    std::atomic<bool> held{true};
    MainWindowOptions options{false, false, false};
    options.itemFetch = [&](ProgressRows& rows) -> ItemFetch {
      // Waits by sleeping, so it must run off the window's thread; otherwise the event loop would
      // stand still and no picture of the run could be taken.
      return [&](const std::string& address, int row) {
        const std::string id = itemListKey(address);
        {
          // The lock covers the status change only. Its block ends before the wait below, so a
          // held item does not keep others from the lock.
          std::lock_guard guard(state.workerLock);
          rows.setRowStatus(row, "正在下载..");
        }
        while (held && id != "3") std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Item 3 skips the wait and fails at once, so the running picture can show a finished row
        // beside waiting ones.
        if (id == "3") return FetchedItem{{}, {ItemFate::NotItemAddress}};
        // Item 4 waits like items 1 and 2 but then ends in a service error, so the last picture
        // has successes and both kinds of failure.
        if (id == "4") return FetchedItem{{}, {ItemFate::ServiceError, "530", "Remote service error", "宝贝不存在"}};
        FetchedItem item;
        item.record[Slot::title] = "演示商品 " + id;
        item.record[Slot::item_id] = id;
        // Called after the title and id are set, to complete the rest of the record.
        item.record.fillDefaults();
        item.outcome.fate = ItemFate::Fetched;
        return item;
      };
    };
    MainWindow window(state, desktop, options);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.findChild<QMenu*>("列表框菜单")->findChild<QAction*>(QStringLiteral("按商品地址搜索"))->trigger();
    // One address for each id the fetch tells apart, with two different hosts among them.
    window.findChild<QPlainTextEdit*>("编辑框1")->setPlainText(
        "http://item.taobao.com/item.htm?id=1\nhttp://detail.tmall.com/item.htm?id=2\nhttp://item.taobao.com/item.htm?id=3\n"
        "http://item.taobao.com/item.htm?id=4");
    const QString folder = QStringLiteral(QUILLMARK_SHOTS_DIR);
    QDir().mkpath(folder);
    QVERIFY(window.grab().save(folder + "/download_panel_open.png"));
    QTest::mouseClick(window.findChild<QPushButton*>("按钮1"), Qt::LeftButton);
    // The rows appear some time after the click, so this polls until all four are there.
    QTRY_COMPARE(window.findChild<QTreeWidget*>("超级列表框2")->topLevelItemCount(), 4);
    QTest::qWait(300);
    QVERIFY(window.grab().save(folder + "/download_panel_running.png"));
    // Released only after the running picture is saved; items 1, 2 and 4 can then finish.
    held = false;
    // The result view becoming visible is taken as the end of the run, with up to ten seconds
    // allowed for it.
    QTRY_VERIFY_WITH_TIMEOUT(window.findChild<QWidget*>("运行结果")->isVisible(), 10000);
    QTest::qWait(300);
    QVERIFY(window.grab().save(folder + "/download_panel_after.png"));
  }
};

}  // namespace qm

QTEST_MAIN(qm::DownloadPanelScreenshot)
#include "download_panel_screenshot.moc"
