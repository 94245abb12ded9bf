#include "productlist/product_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/command_wiring.h"
#include "base/folder_name.h"
#include "support/busy_job.h"
#include "support/run_directory.h"
#include "support/temp_dir.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

const std::string kShared(32, 's');
const std::string kOwnA(32, 'a');
const std::string kOwnB(32, 'b');

// Two products of group g share a picture; a third in group h names the same picture in its own
// folder. Each has its description media, on the computer and mobile.
struct FilesFixture : ::testing::Test, test::RunDirectory {
  ProductListCommands commands = productListCommands(state, desktop);

  FilesFixture() {
    store("A", "g", kOwnA + "|" + kShared);
    store("B", "g", kShared + "|" + kOwnB);
    store("C", "h", kShared);
    state.currentGroupKey.set("g");
    commands.refill();
  }
  void store(const std::string& title, const std::string& group, const std::string& pictures) {
    ASSERT_EQ(state.productStore.write("INSERT INTO 商品数据 (宝贝名称, 分类, 宝贝图片) VALUES (?,?,?)", {title, group, pictures}), "");
    for (const std::string& name : pictureFileNames(pictures)) {
      fs::create_directories(state.paths.groupPictureFolder(group));
      test::writeFile(state.paths.groupPictureFolder(group) + name, "picture");
    }
    for (bool mobile : {false, true}) {
      fs::create_directories(media(group, title, mobile));
      test::writeFile(media(group, title, mobile) + "1.jpg", "picture");
    }
  }
  std::string media(const std::string& group, const std::string& title, bool mobile = false) const {
    return state.paths.descriptionMediaFolder(group, productFolderName(title, false), mobile);
  }
  bool picture(const std::string& group, const std::string& name) const {
    return fs::exists(state.paths.groupPictureFolder(group) + name + ".tbi");
  }
};

TEST_F(FilesFixture, ADeletedProductTakesOnlyTheFilesNoStoredProductNames) {
  state.productList.rows()->setChecked(0, true);  // A
  commands.deleteCheckedProducts();
  EXPECT_FALSE(picture("g", kOwnA));
  EXPECT_TRUE(picture("g", kShared));  // B still names it
  EXPECT_TRUE(picture("g", kOwnB));
  EXPECT_FALSE(fs::exists(media("g", "A")));
  EXPECT_FALSE(fs::exists(media("g", "A", true)));
  EXPECT_TRUE(fs::exists(media("g", "B")));

  state.productList.setSelectedRow(0);  // B
  commands.deleteSelectedProduct();
  EXPECT_FALSE(picture("g", kShared));
  EXPECT_FALSE(fs::exists(state.paths.groupPictureFolder("g")));  // left empty: gone
  EXPECT_FALSE(fs::exists(state.paths.groupMediaFolder("g", false)));
  EXPECT_TRUE(picture("h", kShared));  // another group's folder is its own
  EXPECT_TRUE(fs::exists(media("h", "C")));
}

// While a download or an import may be writing pictures for products not stored yet, a delete
// leaves the files: one of them may be the picture such a product names.
TEST_F(FilesFixture, ADeleteDuringADownloadOrAnImportLeavesTheFiles) {
  for (const LongJob job : {LongJob::Download, LongJob::Import}) {
    SCOPED_TRACE(static_cast<int>(job));
    test::BusyJob busy(state.jobs.slot(job));
    ASSERT_TRUE(busy.started());
    commands.refill();
    state.productList.setSelectedRow(0);
    commands.deleteSelectedProduct();
    EXPECT_TRUE(picture("g", kOwnA) && picture("g", kOwnB));  // the deleted one's own picture stays
  }
}

TEST_F(FilesFixture, ACancelledOrFailedDeleteLeavesEveryFile) {
  state.productList.rows()->setChecked(0, true);
  desktop.answerNext(MessageAnswer::Cancel);
  commands.deleteCheckedProducts();
  EXPECT_TRUE(picture("g", kOwnA));
  state.productStore.close();
  commands.deleteCheckedProducts();
  EXPECT_TRUE(picture("g", kOwnA));
  EXPECT_TRUE(fs::exists(media("g", "A")));
}

// Names from an edited database never reach outside the group's folder.
TEST_F(FilesFixture, APictureNameThatIsNoFileNameRemovesNothing) {
  test::writeFile(state.paths.imagesDirectory + "keep.tbi", "picture");
  removeFilesOfGoneProducts(state.productStore, state.paths, {{"g", "../keep", "A"}, {"", "x", ""}});
  EXPECT_TRUE(fs::exists(state.paths.imagesDirectory + "keep.tbi"));
  EXPECT_TRUE(picture("g", kOwnA));
}

}  // namespace
}  // namespace qm
