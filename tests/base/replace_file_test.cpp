// Whole-file replacement: the new bytes or the old file, and never a temporary file left over.
#include "base/replace_file.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qm
