// Whole-file replacement: the new bytes or the old file, and never a temporary file left over.
#include "base/replace_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "support/temp_dir.h"

namespace qm {
namespace {

TEST(ReplaceFile, WritesTheBytesAndLeavesOnlyTheFile) {
  const struct {
    const char* name;
    const char* before;  // nullptr: no file yet
    std::string bytes;
  } cases[] = {
      {"new file", nullptr, "abc"},
      {"over an older file", "a much longer older content", "new"},
      {"empty bytes", "old", ""},
      {"zero bytes inside", nullptr, std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    const std::string file = dir.file("data.bin");
    if (c.before) test::writeFile(file, c.before);
    EXPECT_EQ(replaceFile(file, c.bytes), "") << c.name;
    EXPECT_EQ(test::readFile(file), c.bytes) << c.name;
    EXPECT_EQ(test::entryNames(dir.path()), std::vector<std::string>{"data.bin"}) << c.name;
  }
}

// A download checks a picture's signature and end marker on these instead of reading it back.
TEST(ReplaceFile, KeepsTheFirstAndLastBytesOfWhatWasWrittenInPieces) {
  const std::string whole = "0123456789abcdefghijklmnopqrstuvwxyz";
  const struct {
    const char* name;
    std::vector<std::size_t> cuts;  // piece lengths
  } cases[] = {{"one piece", {36}}, {"bytes one by one", std::vector<std::size_t>(36, 1)}, {"uneven", {3, 20, 1, 12}}};
  for (const auto& c : cases) {
    test::TempDir dir;
    FileReplacement file(dir.file("data.bin"));
    std::size_t at = 0;
    for (std::size_t cut : c.cuts) {
      ASSERT_TRUE(file.write(std::string_view(whole).substr(at, cut))) << c.name;
      at += cut;
    }
    EXPECT_EQ(file.firstBytes(), whole.substr(0, FileReplacement::kEdgeBytes)) << c.name;
    EXPECT_EQ(file.lastBytes(), whole.substr(whole.size() - FileReplacement::kEdgeBytes)) << c.name;
    file.discard();
    ASSERT_TRUE(file.write("ab"));
    EXPECT_EQ(file.firstBytes(), "ab") << c.name;  // a discard forgets them
    EXPECT_EQ(file.lastBytes(), "ab") << c.name;
  }
}

TEST(ReplaceFile, AFailedReplaceNamesTheFileAndLeavesNoTemporaryFile) {
  test::TempDir dir;
  // A folder in the file's place: the bytes are written, the rename is refused.
  const std::string occupied = dir.file("Config.ini");
  std::filesystem::create_directory(occupied);
  test::writeFile(dir.file("Config.ini/inside"), "kept");
  const std::string refused = replaceFile(occupied, "new");
  EXPECT_NE(refused.find("Config.ini"), std::string::npos) << refused;
  EXPECT_EQ(test::entryNames(dir.path()), std::vector<std::string>{"Config.ini"});
  EXPECT_EQ(test::readFile(dir.file("Config.ini/inside")), "kept");

  // No folder to write into: nothing is made anywhere.
  const std::string missing = replaceFile(dir.file("missing/Config.ini"), "new");
  EXPECT_NE(missing.find("missing/Config.ini"), std::string::npos) << missing;
  EXPECT_EQ(test::entryNames(dir.path()), std::vector<std::string>{"Config.ini"});
}

// A replaced file keeps its permission bits (a private settings file stays private); a new file
// gets the usual ones less the umask.
TEST(ReplaceFile, KeepsThePermissionBitsOfTheReplacedFile) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  for (const fs::perms bits : {fs::perms::owner_read | fs::perms::owner_write,
                               fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read}) {
    const std::string file = dir.file("Config.ini");
    test::writeFile(file, "SoftKey=secret");
    fs::permissions(file, bits);
    EXPECT_EQ(replaceFile(file, "SoftKey=other"), "");
    EXPECT_EQ(fs::status(file).permissions(), bits);
  }
  const mode_t mask = ::umask(022);
  EXPECT_EQ(replaceFile(dir.file("new.ini"), "x"), "");
  ::umask(mask);
  EXPECT_EQ(fs::status(dir.file("new.ini")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

// A link in the file's place is refused with the reason; the file it points to stays as it was.
TEST(ReplaceFile, RefusesToWriteThroughALink) {
  test::TempDir dir;
  test::writeFile(dir.file("elsewhere"), "kept");
  std::filesystem::create_symlink(dir.file("elsewhere"), dir.file("Config.ini"));
  const std::optional<FileFailure> failure = replaceFileOrFail(dir.file("Config.ini"), "new");
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->error, ELOOP);
  EXPECT_EQ(failure->path, dir.file("Config.ini"));
  EXPECT_EQ(test::readFile(dir.file("elsewhere")), "kept");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("Config.ini")));
  EXPECT_EQ(test::entryNames(dir.path()), (std::vector<std::string>{"Config.ini", "elsewhere"}));
}

// A link that appears in the file's place while the new bytes are written is not replaced either.
TEST(ReplaceFile, RefusesALinkThatAppearsBeforeTheReplaceCommits) {
  test::TempDir dir;
  test::writeFile(dir.file("elsewhere"), "kept");
  FileReplacement file(dir.file("Config.ini"), FileReplacement::Durability::OnDisk);
  ASSERT_TRUE(file.write("new"));
  std::filesystem::create_symlink(dir.file("elsewhere"), dir.file("Config.ini"));
  const std::optional<FileFailure> failure = file.finish();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->error, ELOOP);
  EXPECT_EQ(test::readFile(dir.file("elsewhere")), "kept");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("Config.ini")));
  EXPECT_EQ(test::entryNames(dir.path()), (std::vector<std::string>{"Config.ini", "elsewhere"}));
}

TEST(FileFailure, SaysWhatTheSystemSaidInChinese) {
  EXPECT_EQ(describeFileFailure({FileFailure::Action::Write, "/x/goods.csv", ENOSPC}), "无法写入文件 /x/goods.csv: 磁盘空间不足");
  EXPECT_EQ(describeFileFailure({FileFailure::Action::MakeFolder, "/x/goods", EACCES}), "无法创建文件夹 /x/goods: 没有权限");
  EXPECT_EQ(describeFileFailure({FileFailure::Action::Write, "/x/.csv", EINVAL}), "无法写入文件 /x/.csv: 文件名无效");
  // An error with no words of its own still begins in Chinese.
  EXPECT_EQ(systemErrorText(EXDEV).rfind("系统错误 (", 0), 0u);
}

}  // namespace
}  // namespace qm
