#include "base/app_paths.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace qm {
namespace {

TEST(AppPaths, SameFilesWithOrWithoutTrailingSeparator) {
  for (const std::string dir : {"/data/shop", "/data/shop/"}) {
    const AppPaths paths = AppPaths::fromRunDirectory(dir);
    EXPECT_EQ(paths.runDirectory, "/data/shop/");
    EXPECT_EQ(paths.databaseFile, "/data/shop/Ydata.db");
    EXPECT_EQ(paths.groupFile, "/data/shop/Category.sdb");
    EXPECT_EQ(paths.settingsFile, "/data/shop/Config.ini");
    EXPECT_EQ(paths.imagesDirectory, "/data/shop/images/");
    EXPECT_EQ(paths.mediaDirectory, "/data/shop/Img/");
  }
}

TEST(AppPaths, WritableRunDirectoryPassesAndLeavesNothingBehind) {
  test::TempDir dir;
  EXPECT_EQ(checkDirectoryWritable(dir.str()), "");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(AppPaths, RunDirectoryThatCannotHoldFilesGetsAClearMessage) {
  test::TempDir dir;
  // A plain file where the directory should be: not writable even for root.
  test::writeFile(dir.file("not-a-dir"), "x");
  const std::string message = checkDirectoryWritable(dir.file("not-a-dir"));
  EXPECT_NE(message.find("无法在运行目录中写入文件"), std::string::npos);
  EXPECT_NE(message.find(dir.file("not-a-dir")), std::string::npos);
}

}  // namespace
}  // namespace qm
