/*
 * Drives the download panel of a real main window through its widgets and follows runs from typed
 * addresses to stored products, with refusals, stopping, closing and retrying. Unless a demo
 * service is passed in, the workers call a fetch that invents a product and can be held at a
 * condition variable, so a test can look at a run while it is under way. Such a test holds the
 * fetches, starts the run, looks, releases them and waits for the result strip. The recording
 * desktop gives the answers queued beforehand and keeps the messages shown.
 */
#include <QAction>
#include <QColor>
#include <QImage>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "acquisition/item_list.h"
#include "demo_catalogue.h"
#include "demo_service.h"
#include "support/busy_job.h"
#include "support/fixed_clock.h"
#include "support/recording_desktop.h"
#include "support/stored_products.h"
#include "support/temp_dir.h"
#include "ui/window/main_window.h"

namespace qm {

class DownloadPanelTest : public QObject {
  Q_OBJECT

  // The window on a fresh run directory, with an item fetch that titles each product after its
  // id; while `held` is set, fetches wait until it is cleared.
  struct Fixture {
    test::TempDir dir;
    const demo::DemoService* service;
    // Before the state, which reads the hosts when it is made.
    bool configured = (test::writeFile(dir.file("Config.ini"),
                                       "[Set]\r\nThread=2\r\n" + (service ? "[Hosts]\r\nItemService=" + service->address() +
                                                                             "\r\nSoftKey=DEMO-KEY\r\n"
                                                                       : std::string())),
                       true);
    // The Thread=2 written above is why a held run shows two rows, however many addresses were
    // typed.
    ProcessState state{AppPaths::fromRunDirectory(dir.str()), std::make_shared<test::FixedClock>()};
    test::RecordingDesktop desktop;
    // Guards `held` only. The progress rows have a lock of their own, state.workerLock.
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
    std::unique_ptr<MainWindow> window;

    // With `service`, the window's own item fetch asks it; otherwise the stand-in fetch below.
    explicit Fixture(const demo::DemoService* demoService = nullptr) : service(demoService) {
      MainWindowOptions options{false, false, false};
      if (!service) options.itemFetch = [this](ProgressRows& rows) -> ItemFetch {
        // Runs on the worker threads and refers to the fixture and the rows, so both must outlive
        // the run.
        return [this, &rows](const std::string& address, int row) {
          {
            // The inner block gives up workerLock before the wait below. A held fetch that kept it
            // would stop the second worker from marking its own row.
            std::lock_guard guard(state.workerLock);
            rows.setRowStatus(row, "正在下载.");
          }
          std::unique_lock lock(mutex);
          // The condition is checked before and after sleeping, so a fetch that arrives after the
          // release goes straight through and a chance wake-up does not end the hold.
          released.wait(lock, [&] { return !held; });
          FetchedItem item;
          // The title can be foretold from the address: id=1 gives 商品1, which the list is later
          // compared with.
          item.record[Slot::title] = "商品" + itemListKey(address);
          item.record[Slot::item_id] = itemListKey(address);
          item.record.fillDefaults();
          // The fetch reports success even when the run was stopped while it waited, so whether
          // the product is kept is decided by the run and not here.
          item.outcome.fate = ItemFate::Fetched;
          return item;
        };
      };
      window = std::make_unique<MainWindow>(state, desktop, options);
      window->show();
    }
    // A check that fails midway leaves the test with `held` still set. The fetches are released
    // before the window goes, because the window waits for its workers when it closes during a
    // run.
    ~Fixture() {
      setHeld(false);
      window.reset();
    }
    template <typename T>
    T* find(const char* name) const { return window->findChild<T*>(QString::fromUtf8(name)); }
    void openFromMenu(const char* entry) const { find<QMenu>("列表框菜单")->findChild<QAction*>(QString::fromUtf8(entry))->trigger(); }
    // The flag changes under the mutex, so a fetch that has just checked it but is not yet asleep
    // cannot miss the wake-up. Notifying when the value is true does no harm, as the waiters look
    // at the flag again.
    void setHeld(bool value) {
      std::lock_guard guard(mutex);
      held = value;
      released.notify_all();
    }
    QStringList listTitles() const {
      QStringList titles;
      auto* model = find<QTreeView>("超级列表框1")->model();
      for (int r = 0; r < model->rowCount(); ++r) titles << model->index(r, 1).data().toString();
      return titles;
    }
  };

 private slots:
  // A fresh fixture for each entry makes every first opening a real first one, so text left from
  // another entry cannot hide a box that was not emptied.
  void eachDownloadEntryOpensThePanelEmptiedInSingleItemsMode() {
    for (const char* entry : {"按店铺搜索商品", "按类目搜索商品", "按商品地址搜索"}) {
      Fixture f;
      auto* panel = f.find<QFrame>("画板1");
      QVERIFY(panel->isHidden());
      f.openFromMenu(entry);
      QVERIFY(panel->isVisible());
      QCOMPARE(f.find<QLabel>("透明标签1")->text(), QStringLiteral("宝贝地址:"));
      QVERIFY(f.find<QRadioButton>("单选框3")->isChecked());
      QVERIFY(f.find<QLineEdit>("关键字")->isHidden());
      auto* addresses = f.find<QPlainTextEdit>("编辑框1");
      QCOMPARE(addresses->size(), QSize(396, 60));
      // The box takes the focus, and TAB leaves it instead of going into an address.
      QTRY_VERIFY(addresses->window()->focusWidget() == addresses);
      QTest::keyClick(addresses, Qt::Key_Tab);
      QVERIFY(addresses->toPlainText().isEmpty());
      auto* progress = f.find<QTreeWidget>("超级列表框2");
      QCOMPARE(progress->geometry().top(), 129);
      QCOMPARE(progress->height(), 141);
      QCOMPARE(progress->headerItem()->text(2), QStringLiteral("状态"));
      QCOMPARE(progress->columnWidth(1), 345);
      // Opening again, while it shows or after it was closed, keeps what was typed.
      f.find<QPlainTextEdit>("编辑框1")->setPlainText("typed");
      // The same entry is triggered while the panel shows and again after it was closed; the typed
      // text has to survive both.
      f.openFromMenu(entry);
      QCOMPARE(f.find<QPlainTextEdit>("编辑框1")->toPlainText(), QStringLiteral("typed"));
      QTest::mouseClick(f.find<QPushButton>("关闭2"), Qt::LeftButton);
      QVERIFY(panel->isHidden());
      f.openFromMenu(entry);
      QCOMPARE(f.find<QPlainTextEdit>("编辑框1")->toPlainText(), QStringLiteral("typed"));
    }
  }

  // A click on either option leaves all three unchecked, unlike an ordinary radio group, where the
  // clicked one would stay on.
  void theOtherTwoOptionsCannotStaySelected() {
    Fixture f;
    f.openFromMenu("按商品地址搜索");
    for (const char* name : {"单选框1", "单选框2"}) {
      QTest::mouseClick(f.find<QRadioButton>(name), Qt::LeftButton);
      for (const char* option : {"单选框1", "单选框2", "单选框3"}) QVERIFY(!f.find<QRadioButton>(option)->isChecked());
    }
    QTest::mouseClick(f.find<QPushButton>("按钮1"), Qt::LeftButton);  // empty box: refused, but 单选框3 again
    QVERIFY(f.find<QRadioButton>("单选框3")->isChecked());
  }

  // Each refusal adds one message and leaves the caption at 开始. The empty box, the foreign host
  // and the running import are tried in that order, so the messages can be told apart by position.
  void startChecksRefuseEmptyAndForeignText() {
    Fixture f;
    f.openFromMenu("按商品地址搜索");
    auto* start = f.find<QPushButton>("按钮1");
    QTest::mouseClick(start, Qt::LeftButton);
    f.find<QPlainTextEdit>("编辑框1")->setPlainText("http://example.com/item.htm?id=1");
    QTest::mouseClick(start, Qt::LeftButton);
    // This is a copy, so the later message about the import is read from the desktop again.
    const auto messages = f.desktop.messages();
    QCOMPARE(messages.size(), std::size_t(2));
    QCOMPARE(messages[0].text, std::string("请输入店铺地址或者类目地址"));
    QCOMPARE(messages[1].text, std::string("您输入的地址不正确!"));
    QCOMPARE(start->text(), QStringLiteral("开始"));
    QVERIFY(!f.state.run.downloading);

    // An import stores into the same group: no download starts beside it, and the addresses stay.
    test::BusyJob import(f.state.jobs.slot(LongJob::Import));
    // A valid address this time, so only the running import can be the reason for the refusal.
    f.find<QPlainTextEdit>("编辑框1")->setPlainText("https://item.taobao.com/item.htm?id=520000000001");
    QTest::mouseClick(start, Qt::LeftButton);
    QCOMPARE(f.desktop.messages().size(), std::size_t(3));
    QCOMPARE(f.desktop.messages()[2].text, std::string("正在导入数据包, 请等导入结束后再下载商品"));
    QVERIFY(!f.state.jobs.running(LongJob::Download));
    QCOMPARE(start->text(), QStringLiteral("开始"));
    QVERIFY(!f.find<QPlainTextEdit>("编辑框1")->toPlainText().isEmpty());
  }

  void aRunStoresTheItemsShowsThemAndLeavesItsSummaryInView() {
    Fixture f;
    // Held before the start, otherwise the workers could finish before the counts of a run in
    // progress are read.
    f.setHeld(true);
    f.openFromMenu("按商品地址搜索");
    f.find<QPlainTextEdit>("编辑框1")->setPlainText(
        "http://item.taobao.com/item.htm?id=1\nhttp://item.taobao.com/item.htm?id=2\nhttp://detail.tmall.com/item.htm?id=3");
    auto* start = f.find<QPushButton>("按钮1");
    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_COMPARE(start->text(), QStringLiteral("停止"));
    QVERIFY(f.state.run.downloading);
    auto* progress = f.find<QTreeWidget>("超级列表框2");
    // Three addresses but two rows: a row appears when a worker takes an item, and the third waits
    // for a free worker.
    QTRY_COMPARE(progress->topLevelItemCount(), 2);  // two workers, each holding one item
    QTRY_COMPARE(progress->topLevelItem(0)->text(2), QStringLiteral("正在下载."));
    QCOMPARE(progress->topLevelItem(0)->text(0), QStringLiteral("1"));
    // The counts come first, with the total.
    QTRY_VERIFY(f.find<QLabel>("状态文本")->text().startsWith(QStringLiteral("当前状态:已完成 0 / 3, 失败 0; 正在下载商品属性,共 3件商品")));
    QVERIFY(f.find<QLabel>("状态文本")->text().endsWith(QStringLiteral("保存到分组:默认分组")));
    f.setHeld(false);
    // The result strip marks the end of the run, so most of what follows is compared at once. The
    // product list is still waited for, as it may be refreshed a little later.
    QTRY_VERIFY_WITH_TIMEOUT(f.find<QWidget>("运行结果")->isVisible(), 10000);
    QVERIFY(f.find<QFrame>("画板1")->isVisible());
    QCOMPARE(f.find<QLabel>("运行结果统计")->text(), QStringLiteral("成功 3, 重复 0, 失败 0, 跳过 0"));
    QVERIFY(!f.find<QPushButton>("重试失败")->isEnabled());  // nothing to retry
    QCOMPARE(start->text(), QStringLiteral("开始"));
    QVERIFY(!f.state.run.downloading);
    QCOMPARE(f.find<QLabel>("状态文本")->text(), QStringLiteral("运行结果: 成功 3, 重复 0, 失败 0, 跳过 0"));
    QCOMPARE(progress->topLevelItem(0)->text(2), QStringLiteral("保存完成"));
    QTRY_COMPARE(f.listTitles(), (QStringList{"商品1", "商品2", "商品3"}));
    QTest::mouseClick(f.find<QPushButton>("关闭结果"), Qt::LeftButton);
    QVERIFY(f.find<QWidget>("运行结果")->isHidden());
  }

  void stopAnsweredNoKeepsNothingFetchedAndSaysSo() {
    Fixture f;
    f.setHeld(true);
    // Queued before the second click on the button, because that click brings up the question
    // whether to keep what was fetched.
    f.desktop.answerNext(MessageAnswer::No);
    f.openFromMenu("按商品地址搜索");
    f.find<QPlainTextEdit>("编辑框1")->setPlainText(
        "http://item.taobao.com/item.htm?id=1\nhttp://item.taobao.com/item.htm?id=2\nhttp://item.taobao.com/item.htm?id=3");
    auto* start = f.find<QPushButton>("按钮1");
    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_COMPARE(f.find<QTreeWidget>("超级列表框2")->topLevelItemCount(), 2);
    // The same button starts and stops a run; this second click is the stop.
    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_COMPARE(f.find<QLabel>("状态文本")->text(), QStringLiteral("当前状态:正在停止下载线程,请稍后..."));
    // The flag falls as soon as the stop is asked for, while both fetches are still held. It does
    // not show that the workers have ended.
    QVERIFY(!f.state.run.downloading);
    f.setHeld(false);
    QTRY_VERIFY_WITH_TIMEOUT(f.find<QWidget>("运行结果")->isVisible(), 10000);
    QTRY_COMPARE(start->text(), QStringLiteral("开始"));
    // The counts stand first and whole, not behind the buttons; how the stop ended follows them.
    auto* counts = f.find<QLabel>("运行结果统计");
    // Three failures: the two items that were fetched and then given up, and the one that never
    // began.
    QCOMPARE(counts->text(), QStringLiteral("成功 0, 重复 0, 失败 3, 跳过 0"));
    // The whole text must fit the label's width, and the label must end before the retry button
    // begins.
    QVERIFY(counts->fontMetrics().horizontalAdvance(counts->text()) <= counts->width());
    QVERIFY(counts->geometry().right() < f.find<QPushButton>("重试失败")->geometry().left());
    QCOMPARE(f.find<QLabel>("状态文本")->text(),
             QStringLiteral("运行结果: 成功 0, 重复 0, 失败 3, 跳过 0; 已停止: 未保存的商品已放弃"));
    const auto messages = f.desktop.messages();
    QCOMPARE(messages.size(), std::size_t(1));
    QCOMPARE(messages[0].title, std::string("提示信息"));
    QCOMPARE(messages[0].buttons, MessageButtons::YesNo);
    QVERIFY(test::titlesUnder(f.state.productStore, "默认分组").empty());
    auto* progress = f.find<QTreeWidget>("超级列表框2");
    QCOMPARE(progress->topLevelItemCount(), 3);  // the third item never began, and is told so
    QCOMPARE(progress->topLevelItem(0)->text(2), QStringLiteral("未保存:已放弃"));
    // An item that no worker took has no running number, so its row shows a dash.
    QCOMPARE(progress->topLevelItem(2)->text(0), QStringLiteral("-"));
    QCOMPARE(progress->topLevelItem(2)->text(2), QStringLiteral("未下载:已停止"));
    QVERIFY(!progress->topLevelItem(0)->toolTip(2).isEmpty());
    // A failed row reads red with a cross, not the check mark of a saved one.
    QCOMPARE(progress->topLevelItem(0)->foreground(1).color(), QColor(0xc0, 0x10, 0x10));
    const QImage mark = progress->topLevelItem(0)->icon(0).pixmap(16, 16).toImage();
    // The middle of the 16 by 16 mark lies on the cross, so its red part must equal the 0xc0 of
    // the row's text.
    QCOMPARE(QColor(mark.pixel(8, 8)).red(), 0xc0);
  }

  // Closing the window during a run asks what the stop button asks: Yes keeps every product
  // fetched, No keeps none.
  void closingDuringARunAsksWhetherToKeepWhatWasFetched() {
    // Each answer gets its own window and database, so the products kept under Yes cannot be
    // counted under No.
    for (const MessageAnswer answer : {MessageAnswer::Yes, MessageAnswer::No}) {
      Fixture f;
      f.setHeld(true);
      f.desktop.answerNext(answer);
      f.openFromMenu("按商品地址搜索");
      f.find<QPlainTextEdit>("编辑框1")->setPlainText(
          "http://item.taobao.com/item.htm?id=1\nhttp://item.taobao.com/item.htm?id=2\nhttp://item.taobao.com/item.htm?id=3");
      QTest::mouseClick(f.find<QPushButton>("按钮1"), Qt::LeftButton);
      QTRY_COMPARE(f.find<QTreeWidget>("超级列表框2")->topLevelItemCount(), 2);
      // close() does not return until the run has ended, so the release has to be set up
      // beforehand. A release written after close() would never be reached, as the window would
      // still be waiting for the held fetches.
      QTimer::singleShot(200, [&f] { f.setHeld(false); });  // the fetches end while the window waits
      QVERIFY(f.window->close());
      const auto messages = f.desktop.messages();
      QVERIFY(!messages.empty());
      QCOMPARE(messages[0].text, std::string(download_text::kSaveQuestion));
      QVERIFY(!f.state.run.downloading);
      ProductStore store(f.state.paths.databaseFile);  // the window closed its own connection
      // open() gives back a value only when it fails, so no value means the database is ready to
      // read.
      QVERIFY(!store.open().has_value());
      const std::size_t kept = test::titlesUnder(store, "默认分组").size();
      // With two workers the count is 2, or 3 if a worker took the third address after the
      // release.
      if (answer == MessageAnswer::Yes)
        QVERIFY(kept >= 2);  // what the two workers held; the third may or may not have begun
      else
        QCOMPARE(kept, std::size_t(0));
    }
  }

  // The group a run fills is the group highlighted: a click on another group during the run
  // changes neither the run's group nor the highlight.
  void theTreeKeepsTheRunsGroupHighlighted() {
    Fixture f;
    // The number is compared with 2 further down, which confirms that the group clicked there is
    // not the default one, number 1.
    const int otherGroup = f.state.groupTree.addGroup(false);
    f.state.groupTree.select(1);
    f.setHeld(true);
    f.openFromMenu("按商品地址搜索");
    f.find<QPlainTextEdit>("编辑框1")->setPlainText("http://item.taobao.com/item.htm?id=1");
    QTest::mouseClick(f.find<QPushButton>("按钮1"), Qt::LeftButton);
    // The click on the other group must come while the run is on, so the test waits for the flag
    // first.
    QTRY_VERIFY(f.state.run.downloading);
    auto* tree = f.find<QTreeView>("树型框1");
    QCOMPARE(otherGroup, 2);
    // Rows count from 0, so row 1 under the root is the added group.
    tree->setCurrentIndex(tree->model()->index(1, 0, tree->model()->index(0, 0)));  // the second group under the root
    // Both sides are checked: the state keeps group 1 selected, and the view's highlight goes back
    // to it.
    QCOMPARE(f.state.groupTree.selected(), 1);
    QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("默认分组"));
    f.setHeld(false);
    QTRY_VERIFY_WITH_TIMEOUT(f.find<QWidget>("运行结果")->isVisible(), 10000);
    QCOMPARE(f.state.currentGroupKey.get(), std::string("默认分组"));
    QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("默认分组"));
    QCOMPARE(test::titlesUnder(f.state.productStore, "默认分组").size(), std::size_t(1));
  }

  void fiveAddressesAgainstTheDemoServiceBecomeProductsWithPictures() {
    // Made and started before the fixture, which writes its address into the settings. Being
    // declared first, it also outlives the window that asks it.
    demo::DemoService service(demo::ServiceOptions{QUILLMARK_DEMO_CATALOGUE_FOR_TESTS, 0, {}});
    QVERIFY(service.start(0) > 0);
    const std::vector<std::string> ids = demo::Catalogue::load(QUILLMARK_DEMO_CATALOGUE_FOR_TESTS).ids();
    Fixture f(&service);
    f.openFromMenu("按商品地址搜索");
    // The first and last lines name the same item, though one carries &spm=1, so they match by id
    // and not by text. The fourth id is not in the catalogue.
    const QString text = QString::fromStdString("https://item.taobao.com/item.htm?id=" + ids[0] + "&spm=1\n" +
                                                "https://item.taobao.com/item.htm?id=" + ids[1] + "\n" +
                                                "https://detail.tmall.com/item.htm?id=" + ids[2] + "\n" +
                                                "https://item.taobao.com/item.htm?id=999999999\n" +
                                                "https://item.taobao.com/item.htm?id=" + ids[0] + "\n");
    f.find<QPlainTextEdit>("编辑框1")->setPlainText(text);
    QTest::mouseClick(f.find<QPushButton>("按钮1"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(f.find<QWidget>("运行结果")->isVisible(), 30000);
    QCOMPARE(f.find<QPushButton>("按钮1")->text(), QStringLiteral("开始"));
    QTRY_COMPARE(f.listTitles().size(), 3);  // the duplicate line gone, the unknown item refused
    // The box is emptied when the run takes the addresses, so whatever is found in it after the
    // retry was put there by the retry.
    QVERIFY(f.find<QPlainTextEdit>("编辑框1")->toPlainText().isEmpty());  // the run took them
    // Five lines, five in the counts: the first line is the same item as the last.
    QCOMPARE(f.find<QLabel>("运行结果统计")->text(), QStringLiteral("成功 3, 重复 1, 失败 1, 跳过 0"));
    // The unknown item is told as a failure, with the service's own words, and offered again.
    QTest::mouseClick(f.find<QPushButton>("重试失败"), Qt::LeftButton);
    // Only the failed address comes back, without the duplicate or the three stored items.
    QCOMPARE(f.find<QPlainTextEdit>("编辑框1")->toPlainText(), QStringLiteral("https://item.taobao.com/item.htm?id=999999999\n"));
    ProductCursor c = f.state.productStore.query("SELECT 宝贝图片 FROM 商品数据 WHERE 分类=?", {std::string("默认分组")});
    int products = 0;
    for (; !c.atEnd(); c.next(), ++products) {
      // The first 32 characters of the field are the picture's file name without its .tbi ending.
      const std::string picture = c.field(0).substr(0, 32);
      // file_size throws when the file does not exist, so a missing picture cannot pass any more
      // than an empty one.
      QVERIFY(std::filesystem::file_size(f.state.paths.imagesDirectory + "默认分组/" + picture + ".tbi") > 0);
    }
    // Without this count, a query that found no rows would skip the loop and pass.
    QCOMPARE(products, 3);
  }

  void statusHeaderScrollsToTheFirstRowStillDownloading() {
    Fixture f;
    f.setHeld(true);
    f.openFromMenu("按商品地址搜索");
    QString text;
    // Two addresses for two workers, so both real rows stay at 正在下载. while the fetches are held.
    for (int id = 1; id <= 2; ++id) text += QString("http://item.taobao.com/item.htm?id=%1\n").arg(id);
    f.find<QPlainTextEdit>("编辑框1")->setPlainText(text);
    QTest::mouseClick(f.find<QPushButton>("按钮1"), Qt::LeftButton);
    auto* progress = f.find<QTreeWidget>("超级列表框2");
    QTRY_COMPARE(progress->topLevelItemCount(), 2);
    QTRY_COMPARE(progress->topLevelItem(0)->text(2), QStringLiteral("正在下载."));
    // Forty finished rows, numbered 3 to 42 and owned by the tree, make the list long enough to
    // scroll the real ones out of view.
    for (int r = 0; r < 40; ++r) new QTreeWidgetItem(progress, {QString::number(r + 3), "x", "下载完毕"});
    progress->scrollToBottom();
    // A negative top means the row lies above the visible part. This makes sure there is something
    // for the header click to scroll back to.
    QVERIFY(progress->visualItemRect(progress->topLevelItem(0)).top() < 0);
    // The signal is emitted directly instead of clicking at a position; section 2 is the status
    // column.
    emit progress->header()->sectionClicked(2);
    QVERIFY(progress->visualItemRect(progress->topLevelItem(0)).top() >= 0);
    // The run is let finish here, so the fixture is not taken down in the middle of it.
    f.setHeld(false);
    QTRY_VERIFY_WITH_TIMEOUT(f.find<QWidget>("运行结果")->isVisible(), 10000);
  }
};

}  // namespace qm

QTEST_MAIN(qm::DownloadPanelTest)
#include "download_panel_test.moc"
