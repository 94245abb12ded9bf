#include "base/read_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "support/temp_dir.h"

namespace qm {
namespace {

// What an outside file holds, or why it cannot be read: the caller gets the file and the system's
// reason as they are, and a missing file reads as empty only where the caller asked for that.
TEST(ReadFile, ARefusedFileTellsTheCallerWhichFileAndWhy) {
  constexpr std::uint64_t kLimit = 8;
  const struct {
    const char* name;
    std::function<void(const std::string& path)> plant;
    int error;  // 0: read whole
  } cases[] = {
      {"a file within the limit", [](const std::string& path) { test::writeFile(path, "12345678"); }, 0},
      {"a missing file", [](const std::string&) {}, ENOENT},
      {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }, EISDIR},
      {"a pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, ENODEV},
      {"a file over the limit", [](const std::string& path) { test::writeFile(path, "123456789"); }, EFBIG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = dir.file("Category.sdb");
    c.plant(path);
    FileFailure whole;
    const std::optional<std::string> read = readWholeFile(path, kLimit, &whole);
    FileFailure present;
    const std::optional<std::string> readIfPresent = readFileIfPresent(path, kLimit, &present);
    if (c.error == 0) {
      EXPECT_EQ(read, "12345678");
      EXPECT_EQ(readIfPresent, "12345678");
      continue;
    }
    const FileFailure expected{FileFailure::Action::Read, path, c.error};
    EXPECT_EQ(read, std::nullopt);
    EXPECT_EQ(whole, expected);
    if (c.error == ENOENT) {
      EXPECT_EQ(readIfPresent, "");
      EXPECT_EQ(present, FileFailure{});
    } else {
      EXPECT_EQ(readIfPresent, std::nullopt);
      EXPECT_EQ(present, expected);
    }
  }
}

}  // namespace
}  // namespace qm
