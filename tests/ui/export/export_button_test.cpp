/*
 * Exports products through the window's export button and reads the written file back. The fixture
 * stores three products and their pictures before the window is made; a test then ticks rows in
 * the list, queues the answer of the save dialog and clicks. The export goes on after the click
 * returns, so the tests wait for the message and for the caption to change back.
 */
#include <QAbstractItemModel>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <filesystem>

#include "support/export_products.h"
#include "support/fixed_clock.h"
#include "support/recording_desktop.h"
#include "support/temp_dir.h"
#include "textutil/encoding.h"
#include "ui/window/main_window.h"
#include "ui/window_run_directory.h"

namespace qm {

class ExportButtonTest : public QObject {
  Q_OBJECT

  // Three products in 默认分组 and the window on them.
  struct Fixture : test::WindowRunDirectory {

    // The rows and pictures are in place before the window is made, so its list shows all three
    // products without being filled again. The store used for this is closed first.
    Fixture() {
      ProductStore store(state.paths.databaseFile);
      if (store.open()) qFatal("the product database did not open");
      test::storeRow(store, test::richProduct("默认分组"));
      test::storeRow(store, test::plainProduct("默认分组"));
      // This product is never ticked; its name must not turn up in the file.
      test::storeRow(store, {{"宝贝名称", "不导出"}, {"分类", "默认分组"}});
      store.close();
      // The rich product's pictures are on disk, so an export of it is complete.
      std::filesystem::create_directories(state.paths.groupPictureFolder("默认分组"));
      for (const std::string& name : test::richProductPictureFiles())
        test::writeFile(state.paths.groupPictureFolder("默认分组") + name, "picture " + name);
      window = std::make_unique<MainWindow>(state, desktop, MainWindowOptions{false, false, false});
      window->show();
    }
    QPushButton* exportButton() const { return window->findChild<QPushButton*>("按钮3"); }
    QAbstractItemModel* list() const { return window->findChild<QTreeView*>("超级列表框1")->model(); }
  };

 private slots:
  void checkedRowsAreExportedThroughTheDialog() {
    Fixture f;
    QCOMPARE(f.list()->rowCount(), 3);
    QVERIFY(f.list()->setData(f.list()->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(f.list()->setData(f.list()->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    // Queued before the click that opens the dialog. The name has capitals on purpose: the file is
    // expected as export.csv.
    f.desktop.answerNextSaveFile(f.dir.file("Export.CSV"));

    QCOMPARE(f.exportButton()->text(), QString("导出商品文件"));
    QTest::mouseClick(f.exportButton(), Qt::LeftButton);
    QCOMPARE(f.exportButton()->text(), QString("停止导出"));

    QTRY_COMPARE(f.desktop.messages().size(), std::size_t{1});
    const std::string target = f.dir.file("export.csv");
    QCOMPARE(QString::fromStdString(f.desktop.messages()[0].text),
             QString::fromStdString("导出商品文件完成!\r\n数据文件保存到:" + target));
    QTRY_COMPARE(f.exportButton()->text(), QString("导出商品文件"));
    QTRY_VERIFY(f.window->findChild<QFrame*>("画板4")->isHidden());

    const std::string bytes = test::readFile(target);
    // FF FE is the byte order mark of UTF-16LE; the two bytes are cut off before the text is
    // converted.
    QVERIFY(bytes.starts_with("\xFF\xFE"));
    const std::string text = utf16leToUtf8(std::string_view(bytes).substr(2));
    // The line break in front ties the match to the start of a record, and the tab behind the
    // closing quote shows how fields are separated.
    QVERIFY(text.find("\r\n\"B\"\t") != std::string::npos);
    QVERIFY(text.find("\r\n\"连衣裙") != std::string::npos);
    QVERIFY(text.find("不导出") == std::string::npos);
    // A folder named like the file, without its ending, is made beside it.
    QVERIFY(std::filesystem::is_directory(f.dir.file("export")));
    QCOMPARE(f.desktop.saveFileRequests().size(), std::size_t{1});
    // The dialog was offered the group's name as the file name, whatever name was chosen in the
    // end.
    QCOMPARE(QString::fromStdString(f.desktop.saveFileRequests()[0].fileName), QString("默认分组.csv"));
  }

  void nothingCheckedWarnsAndRestoresTheCaption() {
    Fixture f;
    QTest::mouseClick(f.exportButton(), Qt::LeftButton);
    QTRY_COMPARE(f.desktop.messages().size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(f.desktop.messages()[0].text),
             QString("未选择到欲导出的商品，请在要导出的商品前面打上勾！"));
    QTRY_COMPARE(f.exportButton()->text(), QString("导出商品文件"));
    // The check for ticked rows comes before the dialog, so no file name was asked for.
    QVERIFY(f.desktop.saveFileRequests().empty());
  }
};

}  // namespace qm

QTEST_MAIN(qm::ExportButtonTest)
#include "export_button_test.moc"
