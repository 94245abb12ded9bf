// quillmark-cli copy against the demo item-data service on a free port, with the program's own
// item fetch: the catalogue stored with every picture whole, a second run all duplicates.
#include <gtest/gtest.h>

#include <sstream>

#include "app/item_fetch_wiring.h"
#include "copy_run.h"
#include "demo_catalogue.h"
#include "demo_service.h"
#include "media/picture_file.h"
#include "support/temp_dir.h"

namespace qm::cli {
namespace {

const std::filesystem::path kCatalogue = QUILLMARK_DEMO_CATALOGUE_FOR_TESTS;

struct CopyDemoTest : ::testing::Test {
  test::TempDir dir;
  demo::DemoService service{demo::ServiceOptions{kCatalogue, 0, {}}};

  void SetUp() override {
    ASSERT_GT(service.start(0), 0);
    test::writeFile(dir.file("Config.ini"), "[Set]\r\nThread=5\r\n[Hosts]\r\nItemService=" + service.address() + "\r\nSoftKey=DEMO-KEY\r\n");
  }
  int copy(const std::string& addresses, std::string& out) {
    std::ostringstream output, errors;
    const int status = copyItems({dir.str(), "默认分组", ""}, addresses, makeItemFetch, {}, output, errors);
    out = output.str() + errors.str();
    return status;
  }
  static std::string address(const std::string& id) { return "https://item.taobao.com/item.htm?id=" + id; }
};

TEST_F(CopyDemoTest, TwentyItemsStoredWithWholePicturesThenAllSkipped) {
  const std::vector<std::string> ids = demo::Catalogue::load(kCatalogue).ids();
  ASSERT_EQ(ids.size(), 20u);
  std::string addresses;
  for (const std::string& id : ids) addresses += address(id) + "\n";
  std::string out;
  ASSERT_EQ(copy(addresses, out), kCopyAllStored) << out;
  EXPECT_NE(out.find("成功 20, 重复 0, 失败 0, 跳过 0\n"), std::string::npos) << out;

  ProductStore store(AppPaths::fromRunDirectory(dir.str()).databaseFile);
  ASSERT_FALSE(store.open().has_value());
  int products = 0, pictures = 0;
  for (ProductCursor c = store.query("SELECT 宝贝图片 FROM 商品数据 WHERE 分类=?", {std::string("默认分组")}); !c.atEnd(); c.next()) {
    ++products;
    const std::string field = c.field(0);
    for (std::size_t at = 0; at + 32 <= field.size();) {
      const std::string file = dir.str() + "images/默认分组/" + field.substr(at, 32) + ".tbi";
      EXPECT_TRUE(hasContent(file) && endsAsWholePicture(file)) << file;
      ++pictures;
      const std::size_t bar = field.find('|', at);
      if (bar == std::string::npos) break;
      at = bar + 1;
    }
  }
  store.close();
  EXPECT_EQ(products, 20);
  EXPECT_GE(pictures, 20);

  const int requestsBefore = service.itemRequests();
  ASSERT_EQ(copy(addresses, out), kCopyAllStored) << out;
  EXPECT_NE(out.find("成功 0, 重复 20, 失败 0, 跳过 0\n"), std::string::npos) << out;
  EXPECT_EQ(service.itemRequests(), requestsBefore);  // duplicates are never asked for
}

TEST_F(CopyDemoTest, AnUnknownItemGivesOne) {
  const std::vector<std::string> ids = demo::Catalogue::load(kCatalogue).ids();
  std::string out;
  EXPECT_EQ(copy(address(ids[0]) + "\n" + address("999999999") + "\n", out), kCopySomeFailed) << out;
  EXPECT_NE(out.find("成功 1, 重复 0, 失败 1, 跳过 0\n"), std::string::npos) << out;
}

// A service that fails the way real ones do: each failure is told as one in the copy's lines and
// summary, and nothing of it is stored.
TEST_F(CopyDemoTest, AnswersThatFailAreToldAsFailures) {
  demo::DemoService failing{demo::ServiceOptions{kCatalogue, 0,
                                                 {{"520000000002", demo::AnswerFault::CutShort},
                                                  {"520000000003", demo::AnswerFault::Empty},
                                                  {"520000000004", demo::AnswerFault::NotXml}}}};
  ASSERT_GT(failing.start(0), 0);
  test::writeFile(dir.file("Config.ini"), "[Set]\r\nThread=5\r\n[Hosts]\r\nItemService=" + failing.address() + "\r\nSoftKey=DEMO-KEY\r\n");
  const struct {
    std::string id, status;
  } cases[] = {
      {"520000000001", "\t保存完成\n"},
      {"520000000002", "\t下载失败:返回的数据不完整\t"},
      {"520000000003", "\t下载失败:无法连接商品数据服务\t"},
      {"520000000004", "\t下载失败:返回的数据不是商品数据\t"},
  };
  std::string addresses;
  for (const auto& c : cases) addresses += address(c.id) + "\n";
  std::string out;
  EXPECT_EQ(copy(addresses, out), kCopySomeFailed) << out;
  for (const auto& c : cases) EXPECT_NE(out.find(address(c.id) + c.status), std::string::npos) << c.id << "\n" << out;
  EXPECT_NE(out.find("成功 1, 重复 0, 失败 3, 跳过 0\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace qm::cli
