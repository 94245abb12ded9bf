/*
 * Checks the report shown before an export, which looks for banned words in the ticked products'
 * titles. The fixture writes the database, pictures, settings and word list before the window is
 * built, and the word list decides whether a finding blocks. A timer set up before the click
 * answers the report and records what it showed, and the tests then compare that record with what
 * the desktop was asked.
 */
#include <QAbstractItemModel>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <filesystem>

#include "support/export_products.h"
#include "support/temp_dir.h"
#include "textutil/encoding.h"
#include "ui/window/main_window.h"
#include "ui/window_run_directory.h"

namespace qm {

class ListingReportTest : public QObject {
  Q_OBJECT

  // Two products in 默认分组, both ticked, the check before export on and a word list.
  struct Fixture : test::WindowRunDirectory {
    explicit Fixture(const std::string& words) {
      // The products are stored and the store closed before the window exists, so its first
      // listing already has the rows that are ticked below.
      ProductStore store(state.paths.databaseFile);
      if (store.open()) qFatal("the product database did not open");
      test::storeRow(store, test::richProduct("默认分组"));
      test::storeRow(store, test::plainProduct("默认分组"));
      store.close();
      std::filesystem::create_directories(state.paths.groupPictureFolder("默认分组"));
      for (const std::string& name : test::richProductPictureFiles())
        test::writeFile(state.paths.groupPictureFolder("默认分组") + name, "picture " + name);
      // The settings file is written in GBK, and state.settings.load() below has to come after
      // this line to pick the switch up.
      test::writeFile(state.paths.settingsFile, utf8ToGbk("[Set]\r\nCheckBeforeExport=真\r\n"));
      test::writeFile(dir.file("BannedWords.txt"), words);
      state.settings.load();
      window = std::make_unique<MainWindow>(state, desktop, MainWindowOptions{false, false, false});
      window->show();
      QAbstractItemModel* list = window->findChild<QTreeView*>("超级列表框1")->model();
      // Ticks go through the model's check role, as a click on the box would, since the export
      // works on ticked products.
      for (int row = 0; row < list->rowCount(); ++row) list->setData(list->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    }
    QPushButton* exportButton() const { return window->findChild<QPushButton*>("按钮3"); }
  };

  // What the report showed before `button` closed it.
  struct Seen {
    QString counts;
    // Stays -1 until a report has been answered, so waiting for 1 also waits for the dialog.
    int rows = -1;
    bool exportOffered = false;
  };

  // Answers the report dialog, once it is shown, with `button`.
  static void answerReport(QWidget* window, const char* button, Seen* seen) {
    // The poll starts before the action that opens the report, so the test needs no control back
    // while the dialog is open. The lambda copies the pointers, so `seen` must live until the
    // report is answered.
    auto* poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
      auto* dialog = window->findChild<QDialog*>("发布前检查报告");
      if (!dialog || !dialog->isVisible()) return;
      // Everything is read before the click, because the click closes the dialog.
      seen->counts = dialog->findChild<QLabel*>("报告统计")->text();
      seen->rows = dialog->findChild<QListWidget*>("报告内容")->count();
      // The button is left out when a finding blocks, so its presence alone tells whether the
      // export was offered.
      seen->exportOffered = dialog->findChild<QPushButton*>("仍然导出") != nullptr;
      dialog->findChild<QPushButton*>(button)->click();
      // The timer is still inside its own timeout signal here, so it is deleted later and not at
      // once.
      poll->deleteLater();
    });
    poll->start(20);
  }

 private slots:
  void aBlockingFindingOffersOnlyCancelAndWritesNothing() {
    Fixture f("连衣裙\n");
    Seen seen;
    answerReport(f.window.get(), "取消", &seen);
    QTest::mouseClick(f.exportButton(), Qt::LeftButton);
    QTRY_COMPARE(f.exportButton()->text(), QString("导出商品文件"));
    QTRY_COMPARE(seen.rows, 1);
    QVERIFY(seen.counts.contains("阻止 1, 提醒 0"));
    QVERIFY(!seen.exportOffered);
    // No request for a save path shows that the export stopped before choosing a file.
    QVERIFY(f.desktop.saveFileRequests().empty());
  }

  void nothingBlockingExportsThroughExportAnyway() {
    // The listed word occurs in neither title, so both counts are 0 and the report offers to go
    // on.
    Fixture f("不在标题里\n");
    Seen seen;
    answerReport(f.window.get(), "仍然导出", &seen);
    f.desktop.answerNextSaveFile(f.dir.file("goods.csv"));
    QTest::mouseClick(f.exportButton(), Qt::LeftButton);
    // The message comes at the end of the export, after the report was answered, so `seen` is
    // filled by then.
    QTRY_COMPARE(f.desktop.messages().size(), std::size_t{1});
    QVERIFY(seen.exportOffered);
    QVERIFY(seen.counts.contains("阻止 0, 提醒 0"));
    QVERIFY(std::filesystem::exists(f.dir.file("goods.csv")));
  }

  void theMenuEntryShowsTheReportWithoutAnExport() {
    Fixture f("连衣裙\n");
    Seen seen;
    answerReport(f.window.get(), "取消", &seen);
    f.window->findChild<QAction*>("发布前检查")->trigger();
    QTRY_COMPARE(seen.rows, 1);  // the check runs on its own thread
    QVERIFY(!seen.exportOffered);
  }

  void theListingRulesBoxesAreSettings() {
    Fixture f("");
    // Both clicks are needed to bring the 发货地 box into view, which the visibility check below
    // confirms.
    f.window->findChild<QPushButton*>("按钮11")->click();
    f.window->findChild<QPushButton*>("按钮16")->click();
    auto* shipFrom = f.window->findChild<QLineEdit*>("发货地");
    QVERIFY(shipFrom && shipFrom->isVisible());
    shipFrom->setText(QStringLiteral("浙江/杭州"));
    // QLineEdit::setText emits textChanged but not textEdited, so a handler for edits by the user
    // has to be reached by hand.
    emit shipFrom->textEdited(shipFrom->text());  // as typing it would
    QCOMPARE(f.state.settings.form().shipFrom, std::string("浙江/杭州"));
    QCOMPARE(f.state.settings.form().checkBeforeExport, true);
  }
};

}  // namespace qm

QTEST_MAIN(qm::ListingReportTest)
#include "listing_report_test.moc"
