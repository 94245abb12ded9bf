#include "base/app_paths.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "base/folder_name.h"
#include "base/replace_file.h"
#include "base/temporary_files.h"
#include "support/temp_dir.h"
#include "textutil/utf8_check.h"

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

// Every group key becomes one folder name inside images/, at most 255 bytes, the same for the
// same key and different for different long keys.
TEST(AppPaths, GroupFoldersStayInsideAndWithinTheNameLimit) {
  const AppPaths paths = AppPaths::fromRunDirectory("/run");
  const std::string long300(300, 'x');
  const std::string emoji = "\U0001F600";
  const struct {
    std::string key, folder;
  } cases[] = {
      {"默认分组", "默认分组"}, {"..", "_"}, {".", "_"}, {"", "_"}, {"a/b", "a_b"}, {"a\\b", "a_b"},
      {std::string("a\0b", 3), "a_b"}, {emoji, emoji}, {std::string(255, 'y'), std::string(255, 'y')},
  };
  for (const auto& c : cases) EXPECT_EQ(paths.groupPictureFolder(c.key), "/run/images/" + c.folder + "/") << c.key;

  for (const std::string& key : {long300, std::string(100, 'z') + std::string(60, '\0') + emoji + std::string(90, 'z'),
                                 [&] { std::string k; while (k.size() < 400) k += emoji; return k; }()}) {
    const std::string name = folderNameFrom(key);
    EXPECT_LE(name.size(), kFolderNameLimit) << key.size();
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_EQ(name.find('\0'), std::string::npos);
    EXPECT_TRUE(isWellFormedUtf8(name)) << "cut inside a character";
    EXPECT_EQ(name, folderNameFrom(key));
    EXPECT_NE(name, folderNameFrom(key + "!"));
  }
  EXPECT_EQ(paths.descriptionMediaFolder("..", "a/b", true), "/run/Img/wireless/_/a_b/");
  EXPECT_EQ(paths.descriptionMediaFolder("g", "p", false), "/run/Img/g/p/");
  EXPECT_EQ(paths.mediaFolder(true), "/run/Img/wireless/");
  EXPECT_EQ(paths.mediaShortfallNote("g", "a/b"), "/run/Img/g/.missing/a_b");
}

// The id of a process that has ended.
long endedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// At start, the temporaries of processes that no longer run go, in the run directory and the
// picture folders below it; those of running processes and every other file stay.
TEST(AppPaths, AbandonedTemporariesAreRemovedAtStart) {
  test::TempDir dir;
  const AppPaths paths = AppPaths::fromRunDirectory(dir.str());
  std::filesystem::create_directories(paths.groupPictureFolder("g"));
  std::filesystem::create_directories(paths.descriptionMediaFolder("g", "p", true));
  const std::string ended = std::to_string(endedProcess());
  const std::string mine = temporaryNameFor(paths.settingsFile);
  ASSERT_EQ(temporaryFileOwner(std::filesystem::path(mine).filename().string()), getpid());
  const std::vector<std::string> gone = {
      dir.file(".Config.ini.qm-" + ended + "-1.tmp"),
      paths.groupPictureFolder("g") + ".0123.tbi.qm-" + ended + "-7.tmp",
      paths.groupPictureFolder("g") + "..0123.tbi.qm-" + ended + "-2.tmp.qm-" + ended + "-3.tmp",
      paths.descriptionMediaFolder("g", "p", true) + ".a.jpg.qm-" + ended + "-4.tmp",
  };
  const std::vector<std::string> kept = {mine, dir.file(".Config.ini.qm-1-1.tmp"), dir.file("Config.ini"),
                                         dir.file(".x.qm-" + ended + "-.tmp"), dir.file("x.qm-" + ended + "-1.tmp"),
                                         paths.groupPictureFolder("g") + "0123.tbi"};
  for (const std::string& file : gone) test::writeFile(file, "partial");
  for (const std::string& file : kept) test::writeFile(file, "kept");

  paths.removeAbandonedTemporaries();

  for (const std::string& file : gone) EXPECT_FALSE(std::filesystem::exists(file)) << file;
  for (const std::string& file : kept) EXPECT_TRUE(std::filesystem::exists(file)) << file;
  // A name near the limit still gets a temporary name the file system takes.
  EXPECT_LE(std::filesystem::path(temporaryNameFor(dir.file(std::string(255, 'n')))).filename().string().size(), 255u);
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
