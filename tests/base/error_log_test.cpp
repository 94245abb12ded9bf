#include "base/error_log.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/fixed_clock.h"
#include "support/temp_dir.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

TEST(ErrorLogDateTime, DropsZeroSecondsZeroMinutesAndMidnight) {
  const struct { LocalDateTime time; const char* text; } cases[] = {
      {{2016, 5, 3, 9, 5, 7}, "2016年5月3日9时5分7秒"},
      {{2016, 5, 3, 9, 5, 0}, "2016年5月3日9时5分"},
      {{2016, 5, 3, 10, 0, 0}, "2016年5月3日10时"},
      {{2016, 5, 3, 0, 0, 0}, "2016年5月3日"},
      {{2016, 12, 31, 0, 5, 0}, "2016年12月31日0时5分"},
      {{2016, 5, 3, 10, 0, 5}, "2016年5月3日10时0分5秒"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorLogDateTime(c.time), c.text);
}

struct ErrorLogFixture : ::testing::Test {
  test::TempDir dir;
  std::string file = dir.file("ErrorLog.log");
  std::shared_ptr<test::FixedClock> clock = std::make_shared<test::FixedClock>(LocalDateTime{2016, 5, 3, 9, 5, 7});
  ErrorLog log{file, clock};
};

TEST_F(ErrorLogFixture, EntriesGoInFrontInGbkAndTheFirstFileEndsInOneZeroByte) {
  log.append("宝贝名称为空!");
  EXPECT_EQ(test::readFile(file), utf8ToGbk("[2016年5月3日9时5分7秒]宝贝名称为空!\r\n") + std::string(1, '\0'));

  clock->set({2016, 5, 3, 9, 6, 0});
  log.append("http://x/TGetCode.aspx?Goodsid=1\r\n<answer/>");
  EXPECT_EQ(gbkToUtf8(test::readFile(file)),
            "[2016年5月3日9时6分]http://x/TGetCode.aspx?Goodsid=1\r\n<answer/>\r\n"
            "[2016年5月3日9时5分7秒]宝贝名称为空!\r\n" + std::string(1, '\0'));
  EXPECT_EQ(test::entryNames(dir.path()), std::vector<std::string>{"ErrorLog.log"});  // no temporary file left
}

TEST_F(ErrorLogFixture, AnExistingFileWithoutTheZeroByteIsKeptAsItIs) {
  test::writeFile(file, "old\r\n");
  log.append("new");
  EXPECT_EQ(test::readFile(file), utf8ToGbk("[2016年5月3日9时5分7秒]new\r\n") + "old\r\n");
}

TEST_F(ErrorLogFixture, AnUnreadableLogLosesTheEntryAndKeepsWhatIsThere) {
  std::filesystem::create_directory(file);  // in the log's place, cannot be read or replaced
  log.append("lost");
  EXPECT_TRUE(std::filesystem::is_directory(file));
}

TEST_F(ErrorLogFixture, ConcurrentAppendsAllArrive) {
  constexpr int kThreads = 4, kEach = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) log.append("t" + std::to_string(t) + "-" + std::to_string(i));
    });
  for (std::thread& thread : threads) thread.join();
  const std::string content = test::readFile(file);
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kEach; ++i)
      EXPECT_NE(content.find("]t" + std::to_string(t) + "-" + std::to_string(i) + "\r\n"), std::string::npos);
  EXPECT_EQ(content.back(), '\0');
}

}  // namespace
}  // namespace qm
