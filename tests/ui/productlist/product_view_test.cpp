// The product view opened by a double click on a row: the stored copy, with its pictures and its
// description's pictures read from the run directory and nothing asked of the network.
#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>
#include <filesystem>

#include "base/folder_name.h"
#include "support/fixed_clock.h"
#include "support/loopback_server.h"
#include "support/recording_desktop.h"
#include "support/temp_dir.h"
#include "ui/productlist/product_view_dialog.h"
#include "ui/window/main_window.h"

namespace qm {

class ProductViewTest : public QObject {
  Q_OBJECT

  struct Fixture {
    test::TempDir dir;
    ProcessState state{AppPaths::fromRunDirectory(dir.str()), std::make_shared<test::FixedClock>()};
    test::RecordingDesktop desktop;
    test::LoopbackServer network;
    std::unique_ptr<MainWindow> window;

    // One product of 默认分组 with `pictures` main pictures of 800 × 800 on disk and a description
    // that shows one picture from disk and one from the network.
    explicit Fixture(int pictures) {
      ProductStore store(state.paths.databaseFile);
      if (store.open()) qFatal("the product database did not open");
      std::string names;
      const std::string folder = state.paths.groupPictureFolder("默认分组");
      std::filesystem::create_directories(folder);
      QImage picture(800, 800, QImage::Format_RGB32);
      picture.fill(Qt::darkCyan);
      for (int i = 0; i < pictures; ++i) {
        const std::string name = std::string(30, 'p') + (i < 10 ? "0" : "") + std::to_string(i);
        picture.save(QString::fromStdString(folder + name + ".tbi"), "JPG");
        names += name + "|";
      }
      const std::string media = state.paths.descriptionMediaFolder("默认分组", productFolderName("连衣裙", false), false);
      std::filesystem::create_directories(media);
      QImage(40, 30, QImage::Format_RGB32).save(QString::fromStdString(media + "d.png"), "PNG");
      const std::string description = "<p>描述文字</p><img src=\"file://" + media + "d.png\"><img src=\"" +
                                      network.address("/remote.png") + "\"><script>document.write('x')</script>";
      const std::string error = store.write(
          "INSERT INTO 商品数据 (宝贝名称, 分类, 宝贝价格, 宝贝数量, 省, 城市, 宝贝图片, 宝贝描述, 销售属性组合, 销售属性别名, 宝贝属性,"
          " 属性名称, 运费承担) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
          {std::string("连衣裙"), std::string("默认分组"), std::string("59.00"), std::string("8"), std::string("浙江"),
           std::string("杭州"), names, description, std::string("59.000000:5:A-1:1627207:28320;;"),
           std::string("1627207:28320:浅蓝;"), std::string("20509:28314;1627207:28341;"),
           std::string("1627207:28320:颜色分类:白色;20509:28314:尺码:XL;"), std::string("2")});
      if (!error.empty()) qFatal("%s", error.c_str());
      store.close();
      window = std::make_unique<MainWindow>(state, desktop, MainWindowOptions{false, false, false});
      window->show();
    }
    QTreeView* list() const { return window->findChild<QTreeView*>("超级列表框1"); }
    ProductViewDialog* openView() const {
      const QModelIndex title = list()->model()->index(0, 1);
      emit list()->doubleClicked(title);
      return window->findChild<ProductViewDialog*>("商品详情");
    }
  };

 private slots:
  void aDoubleClickShowsTheStoredCopyFromDiskAlone() {
    Fixture f(2);
    ProductViewDialog* view = f.openView();
    QVERIFY(view);
    QVERIFY(view->isVisible());
    const QString text = view->browser()->toPlainText();
    // Properties by their stored names (the seller's alias first), a code only where no name is kept.
    for (const char* shown : {"连衣裙", "59.00", "浙江", "杭州", "颜色分类:浅蓝", "A-1", "尺码:XL; 1627207:28341",
                              "卖家承担运费", "描述文字"})
      QVERIFY2(text.contains(QString::fromUtf8(shown)), shown);
    QVERIFY(!text.contains("59.000000"));
    QVERIFY(!text.contains("x"));  // no script ran

    // The description's picture and both main pictures came from disk; the network one not at all.
    const QTextDocument* page = view->browser()->document();
    const std::string media = f.state.paths.descriptionMediaFolder("默认分组", "连衣裙", false) + "d.png";
    const QImage described = page->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(QString::fromStdString(media))).value<QImage>();
    QCOMPARE(described.size(), QSize(40, 30));
    QTest::qWait(200);
    QVERIFY(f.network.requests().empty());
    QVERIFY(view->browser()->loadResource(QTextDocument::ImageResource, QUrl(QString::fromStdString(f.network.address("/remote.png")))).isNull());
    // A file outside the run directory does not load either.
    test::TempDir elsewhere;
    QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(elsewhere.file("x.png")), "PNG");
    QVERIFY(view->browser()->loadResource(QTextDocument::ImageResource, QUrl::fromLocalFile(QString::fromStdString(elsewhere.file("x.png")))).isNull());
    QVERIFY(view->browser()->loadResource(QTextDocument::ImageResource,
                                          QUrl::fromLocalFile(QString::fromStdString(f.state.paths.runDirectory + "../x.png"))).isNull());
  }

  void twentyLargePicturesOpenQuickly() {
    Fixture f(20);
    QElapsedTimer timer;
    timer.start();
    ProductViewDialog* view = f.openView();
    QVERIFY(view);
    view->browser()->document()->size();  // laid out, every picture decoded
    const qint64 elapsed = timer.elapsed();
    qInfo("product view of 20 pictures of 800 x 800: %lld ms", static_cast<long long>(elapsed));
    QVERIFY2(elapsed < 1000, "far beyond the 200 ms aimed at");  // a loaded machine is given room
  }
};

}  // namespace qm

QTEST_MAIN(qm::ProductViewTest)
#include "product_view_test.moc"
