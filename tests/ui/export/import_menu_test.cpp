/*
 * Runs the assistant package import through the real main window, with a recording desktop
 * answering the file picker and the message boxes. Each test builds a run directory, starts work
 * through a menu action or a job slot, and then reads three places: the message the desktop
 * recorded, the product list's model and the picture folder on disk. The import goes on after the
 * menu action returns, so its results are waited for.
 */
#include <QAbstractItemModel>
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTreeView>
#include <filesystem>

#include "package/assistant_file_reading.h"
#include "support/export_products.h"
#include "support/fixed_clock.h"
#include "support/picture_fixtures.h"
#include "support/recording_desktop.h"
#include "support/temp_dir.h"
#include "ui/window/main_window.h"
#include "ui/window_run_directory.h"

namespace qm {

class ImportMenuTest : public QObject {
  Q_OBJECT

  // An empty 默认分组 shown in the window, and a package beside the run directory: the export's
  // two products with their pictures, and a line that makes no product.
  struct Fixture : test::WindowRunDirectory {
    // The same names are written into the package's picture folder and later looked for in the
    // group's picture folder.
    const std::vector<std::string> pictures{"0123456789abcdef0123456789abcdef.tbi", "fedcba9876543210fedcba9876543210.tbi",
                                            "00112233445566778899aabbccddeeff.tbi"};

    Fixture() {
      std::string problem;
      // The fixture is decoded to text first so that a line can be appended before the whole is
      // encoded again as a package.
      const std::string text =
          assistantFileText(test::readFile(std::string(QUILLMARK_EXPORT_FIXTURES) + "/two_products_older.csv"), &problem)
              .value();
      test::writeFile(dir.file("包.csv"), assistantFileBytes(text + "\r\n坏行\t只有两个字段\r\n"));
      // The picture folder sits beside 包.csv and has the same name without the extension.
      std::filesystem::create_directories(dir.file("包"));
      for (const std::string& name : pictures) test::writeFile(dir.file("包/" + name), test::taggedGif(name));
      window = std::make_unique<MainWindow>(state, desktop, MainWindowOptions{false, false, false});
      window->show();
    }
    QAbstractItemModel* list() const { return window->findChild<QTreeView*>("超级列表框1")->model(); }
    QFrame* panel() const { return window->findChild<QFrame*>("导入面板"); }
    void importFile(const std::string& path) {
      // The answer has to be queued before the action is triggered, because the trigger is what
      // asks for the file.
      desktop.answerNextOpenFile(path);
      window->findChild<QAction*>("导入淘宝助理数据包")->trigger();
    }
    std::string reportText() {
      // qWaitFor keeps the event loop turning for up to 10 seconds. On a timeout the placeholder
      // makes the caller's check fail with readable text, and back() is not called on an empty
      // list.
      if (!QTest::qWaitFor([this] { return !desktop.messages().empty(); }, 10000)) return "<no report>";
      return desktop.messages().back().text;
    }
  };

 private slots:
  void aPackageFillsTheGroupShownAndTheReportNamesTheBadLine() {
    Fixture f;
    QCOMPARE(f.list()->rowCount(), 0);
    f.importFile(f.dir.file("包.csv"));
    QVERIFY(f.panel()->findChild<QPushButton*>("停止导入"));

    const QString report = QString::fromStdString(f.reportText());
    QVERIFY2(report.startsWith("导入完成: 成功 2, 重复 0, 失败 0, 跳过 1"), qPrintable(report));
    QVERIFY2(report.contains("第 5 行: 跳过:只有 2 个字段"), qPrintable(report));
    QCOMPARE(f.desktop.messages().back().icon, MessageIcon::Warning);
    // The report may arrive before the list is refilled and the panel hidden, so both are waited
    // for.
    QTRY_COMPARE_WITH_TIMEOUT(f.list()->rowCount(), 2, 10000);
    QTRY_VERIFY(f.panel()->isHidden());
    const std::string groupFolder = f.state.paths.groupPictureFolder("默认分组");
    for (const std::string& name : f.pictures) QVERIFY2(std::filesystem::exists(groupFolder + name), name.c_str());
    QCOMPARE(f.desktop.openFileRequests().size(), std::size_t{1});
  }

  void aFileThatIsNotAPackageStoresNothingAndSaysWhy() {
    Fixture f;
    test::writeFile(f.dir.file("utf8.csv"), "宝贝名称\t宝贝价格\r\n连衣裙\t99.00\r\n");
    f.importFile(f.dir.file("utf8.csv"));
    const QString report = QString::fromStdString(f.reportText());
    QVERIFY2(report.startsWith("没有导入任何商品: "), qPrintable(report));
    QVERIFY2(report.contains("UTF-16"), qPrintable(report));
    QCOMPARE(f.desktop.messages().back().icon, MessageIcon::Warning);
    QTRY_VERIFY(f.panel()->isHidden());
    QCOMPARE(f.list()->rowCount(), 0);
    // A refused file must not even leave an empty picture folder behind.
    QVERIFY(!std::filesystem::exists(f.state.paths.groupPictureFolder("默认分组")));
  }

  // Closing the window while an import runs asks first; Yes stops it and the window closes.
  void closingDuringAnImportAsksToStopIt() {
    Fixture f;
    // This job stands in for an import: it holds the Import slot until it is asked to stop.
    QVERIFY(f.state.jobs.slot(LongJob::Import).start([](const JobRun& run) {
      while (!run.stopped()) QThread::msleep(1);
    }) == JobStart::Started);
    // Only the first close gets the queued No. The second finds no queued answer, and the window
    // is expected to stop the job and close.
    f.desktop.answerNext(MessageAnswer::No);
    QVERIFY(!f.window->close());
    QVERIFY(f.state.jobs.running(LongJob::Import));
    QVERIFY(f.window->close());
    QVERIFY(!f.state.jobs.running(LongJob::Import));
    const auto messages = f.desktop.messages();
    QCOMPARE(messages.size(), std::size_t{2});
    QCOMPARE(messages[0].text, std::string("正在导入淘宝助理数据包, 是否停止导入并关闭程序?"));
  }
};

}  // namespace qm

QTEST_MAIN(qm::ImportMenuTest)
#include "import_menu_test.moc"
