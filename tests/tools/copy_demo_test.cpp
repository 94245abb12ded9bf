// quillmark-cli copy against the demo item-data service on a free port, with the program's own
// item fetch: the catalogue stored with every picture whole, a second run all duplicates.
#include <gtest/gtest.h>


#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

#include "app/item_fetch_wiring.h"
#include "copy_run.h"
#include "demo_catalogue.h"
#include "demo_service.h"
#include "package/assistant_csv.h"
#include "export/export_run.h"
#include "export_command.h"
#include "groups/category_file.h"
#include "media/picture_file.h"
#include "support/command_outcome.h"
#include "support/temp_dir.h"
#include "textutil/encoding.h"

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

// The picture files the stored products name (宝贝图片), which the export copies.
std::vector<std::string> storedPictures(const std::string& runDirectory, const std::string& number = {}) {
  ProductStore store(AppPaths::fromRunDirectory(runDirectory).databaseFile);
  EXPECT_FALSE(store.open().has_value());
  std::vector<std::string> names;
  for (ProductCursor c = store.query("SELECT 编号, 宝贝图片 FROM 商品数据"); !c.atEnd(); c.next())
    if (number.empty() || c.field(0) == number)
      for (const std::string& name : pictureFileNames(c.field(1))) names.push_back(name);
  store.close();
  return names;
}

// Groups whose keys are no plain folder name keep their pictures in the folder the naming rule
// gives, and the export finds every picture its lines name. (The group file holds GBK names, so a
// name with an emoji lives only until the window closes and the command line cannot name it; the
// naming rule's own test covers it. The database holds keys of at most 255 characters.)
TEST_F(CopyDemoTest, EveryGroupKeyFindsItsPicturesOnExport) {
  const std::vector<std::string> groups = {"..", ".", "a/b", "分组", std::string(255, 'g'),
                                           "默认分组-" + std::string(250, 'h')};
  std::vector<TreeItemRecord> records = {{"所有分组", 0, 0, 0, 3, 1}};
  for (const std::string& group : groups)
    if (group.find('-') == std::string::npos)
      records.push_back({group, 0, 0, 0, 0, 2});
  records.push_back({"默认分组", 0, 0, 0, 2, 2});
  records.push_back({std::string(250, 'h'), 0, 0, 0, 0, 3});
  test::writeFile(dir.file("Category.sdb"), serializeCategoryFile(records));
  const std::string id = demo::Catalogue::load(kCatalogue).ids()[0];

  for (std::size_t i = 0; i < groups.size(); ++i) {
    std::ostringstream output, errors;
    ASSERT_EQ(copyItems({dir.str(), groups[i], ""}, address(id) + "\n", makeItemFetch, {}, output, errors), kCopyAllStored)
        << output.str() << errors.str();
    const std::string out = dir.file("g" + std::to_string(i) + ".csv");
    std::vector<std::string> arguments = {"--run-dir", dir.str(), "--out", out, "--group", groups[i]};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    if (groups[i] != "分组") {
      ASSERT_EQ(runExportCommand(static_cast<int>(argv.size()), argv.data()), 0) << i;
    } else {
      const AppPaths paths = AppPaths::fromRunDirectory(dir.str());
      ProductStore store(paths.databaseFile);
      ASSERT_FALSE(store.open().has_value());
      const auto read = readExportRecords(store, {std::to_string(i + 1)}, [] { return false; });
      store.close();
      ExportJob job;
      job.targetPath = out;
      job.pictureSourceFolder = paths.groupPictureFolder(groups[i]);
      job.options = PreparationOptions{};
      job.quoting = [] { return Quoting{}; };
      ASSERT_EQ(writeExportFile(read->records, job, {}, [] { return false; }).outcome, ExportOutcome::Written);
    }
    const std::vector<std::string> named = storedPictures(dir.str(), std::to_string(i + 1));
    EXPECT_FALSE(named.empty()) << i;
    for (const std::string& name : named) {
      const std::string copied = dir.file("g" + std::to_string(i) + "/" + name);
      EXPECT_TRUE(hasContent(copied) && endsAsWholePicture(copied)) << i << " " << name;
    }
  }
}

// Runs the built quillmark-cli with `arguments` (each already quoted for the shell) in `folder`;
// its standard error joins its output.
test::CommandOutcome runCli(const std::string& folder, const std::string& arguments) {
  return test::runCommand("cd '" + folder + "' && " + QUILLMARK_CLI + " " + arguments + " 2>&1");
}

// The README's flow word for word, in a fresh run directory "run" beside the addresses file: the
// README's addresses copied, then the group exported. Its only addition is the service's address,
// as the demo service listens on a free port here rather than on the default one.
TEST_F(CopyDemoTest, CopyThenExportAsTheReadmeShows) {
  const std::string runDir = dir.file("run");
  std::filesystem::create_directory(runDir);
  test::writeFile(runDir + "/Config.ini", "[Hosts]\r\nItemService=" + service.address() + "\r\n");
  test::writeFile(dir.file("addresses.txt"),
                  "https://item.taobao.com/item.htm?id=520000000001\n"
                  "https://item.taobao.com/item.htm?spm=a1z10.1&id=520000000002\n"
                  "https://detail.tmall.com/item.htm?id=520000000003&skuId=1\n"
                  "https://item.taobao.com/item.htm?id=520000000004\n"
                  "https://item.taobao.com/item.htm?id=520000000008#detail\n");
  ASSERT_FALSE(std::filesystem::exists(runDir + "/Category.sdb"));

  const test::CommandOutcome copied = runCli(dir.str(), "copy --run-dir run --group 默认分组 --file addresses.txt");
  ASSERT_EQ(copied.status, 0) << copied.output;
  EXPECT_NE(copied.output.find("成功 5, 重复 0, 失败 0, 跳过 0\n"), std::string::npos) << copied.output;
  const test::CommandOutcome exported = runCli(dir.str(), "export --run-dir run --out goods.csv --group 默认分组");
  ASSERT_EQ(exported.status, 0) << exported.output;
  // Standard error first names the price rule: Config.ini here asks for none.
  EXPECT_EQ(exported.output, "价格: 不改 (Config.ini 没有勾选改价)\n" + dir.file("goods.csv") + "\n5\n");
  const std::vector<std::string> named = storedPictures(runDir);
  EXPECT_FALSE(named.empty());
  for (const std::string& name : named) EXPECT_TRUE(endsAsWholePicture(dir.file("goods/" + name))) << name;

  // An id with no product is left out, named, and makes the exit status 1.
  EXPECT_EQ(runCli(dir.str(), "export --run-dir run --out ids.csv --ids 1,99999").status, 1);
  const std::string text = utf16leToUtf8(std::string_view(test::readFile(dir.file("ids.csv"))).substr(2));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);  // the one product after the header
}

}  // namespace
}  // namespace qm::cli
