/*
 * Tests a log file that grows at the front: each append puts a bracketed time and the message, in
 * GBK, before what the file already holds. A fixed clock makes the expected bytes exact, and the
 * tests read the file back from a temporary directory after appending. They cover the form of the
 * time, the closing zero byte, appends from several threads, the size bounds on a message and on
 * the file, and files that something else removed, edited or restricted between two appends.
 */
#include "base/error_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/fixed_clock.h"
#include "support/temp_dir.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

// A zero part is dropped only when all the smaller parts are zero too: 10:00:00 becomes 10时, but
// 10:00:05 keeps its 0分, and 0:05 keeps its 0时.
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
  // The order of the members matters: the file name needs the directory, and the log needs the
  // name and the clock. Destruction runs backwards, so the log is gone before its directory.
  test::TempDir dir;
  std::string file = dir.file("ErrorLog.log");
  // Shared with the log, so a test can move the time between two appends.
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
  // The zero byte belongs to a file the log creates itself; none is added to a file that came
  // without one.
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
  // The bracket before and the line break after make each match exact: without the line break,
  // t1-2 would also be found in t1-20.
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kEach; ++i)
      EXPECT_NE(content.find("]t" + std::to_string(t) + "-" + std::to_string(i) + "\r\n"), std::string::npos);
  EXPECT_EQ(content.back(), '\0');
}

// Each entry is the whole answer the service sent when a fetch failed: the log keeps a bounded
// part of each, stays under its bound with the newest entries first, and ends in one zero byte.
TEST(ErrorLogBound, AStreamOfHugeAnswersKeepsTheLogSmallAndInItsForm) {
  test::TempDir dir;
  const std::string file = dir.file("ErrorLog.log");
  constexpr std::size_t kBound = 256 * 1024;
  ErrorLog log(file, std::make_shared<test::FixedClock>(LocalDateTime{2016, 5, 3, 9, 5, 7}), kBound);
  // 5 MiB for each of 40 entries, against a file bound of 256 KiB.
  const std::string answer(5u << 20, 'a');
  std::string last;
  for (int i = 0; i < 40; ++i) {
    const std::string request = "http://x/TGetCode.aspx?Goodsid=" + std::to_string(i);
    log.append(request + "\r\n" + answer);
    const std::string content = test::readFile(file);
    ASSERT_LE(content.size(), kBound) << i;
    // The length is given because a plain literal would end at its zero byte. Together with the
    // next check this proves that the only zero byte is the last one, so none is left between old
    // and new entries.
    ASSERT_EQ(content.substr(content.size() - 3), std::string("\r\n\0", 3)) << i;
    ASSERT_EQ(content.find('\0'), content.size() - 1) << i;
    ASSERT_EQ(content.rfind("[2016", 0), 0u) << i;
    ASSERT_EQ(content.find(request + "\r\n"), content.find("]") + 1) << i;  // the newest first
    last = content;
  }
  // Older entries follow in order, each cut with a note of how long the answer was.
  const std::string text = gbkToUtf8(last);
  std::size_t at = 0;
  int entries = 0;
  // Each search starts at the previous hit while the number counts down, so only entries standing
  // newest first are counted.
  for (int i = 39; (at = text.find("Goodsid=" + std::to_string(i) + "\r\n", at)) != std::string::npos; --i) ++entries;
  // Four messages of 65536 bytes would fill the 262144 bytes alone, leaving no room for times and
  // notes, so three is what can be expected.
  EXPECT_GE(entries, 3);
  // With three entries counted (39, 38, 37), number 36 must be nowhere in the text; otherwise the
  // count stopped at an entry out of order and not at the end of the log.
  EXPECT_EQ(text.find("Goodsid=" + std::to_string(39 - entries)), std::string::npos);
  // The note counts the whole message with its request line: 35 + 5242880 = 5242915 bytes.
  const std::size_t newestSize = std::string("http://x/TGetCode.aspx?Goodsid=39\r\n").size() + answer.size();
  const std::size_t noteAt = text.find("(原文共 " + std::to_string(newestSize) + " 字节, 只记下前 65536 字节)\r\n[");
  EXPECT_NE(noteAt, std::string::npos);
  // The message starts right after the bracket; 65536 kept bytes and a line break of 2 come before
  // the note. The kept part is ASCII, so its length is the same in GBK and UTF-8.
  EXPECT_EQ(noteAt, text.find("]") + 1 + 65536 + 2);
  EXPECT_EQ(test::entryNames(dir.path()), std::vector<std::string>{"ErrorLog.log"});
}

TEST(ErrorLogBound, AMessageIsCutAtACharacterBoundary) {
  const std::string start(kErrorLogMostMessageBytes - 1, 'a');
  // Only one byte is left for a character of three, so it is dropped whole and the kept part ends
  // one byte below the bound.
  const std::string cut = boundedLogMessage(start + "宝贝");  // the first character straddles the bound
  EXPECT_TRUE(cut.rfind(start + "\r\n(原文共 ", 0) == 0) << cut.substr(kErrorLogMostMessageBytes - 8);
  EXPECT_EQ(boundedLogMessage("short"), "short");
  const std::string exact(kErrorLogMostMessageBytes, 'b');
  EXPECT_TRUE(boundedLogMessage(exact) == exact);
}

// A log grown large by an earlier version is cut to the bound by the first entry: its newest
// entries stay, whole, and the file takes its usual end.
TEST(ErrorLogBound, AnOverlongOlderLogKeepsItsNewestEntries) {
  test::TempDir dir;
  const std::string file = dir.file("ErrorLog.log");
  std::string older;
  // Counts down so that 99 stands on top as the newest. An entry takes about 38 bytes in GBK, so
  // the 100 entries come to nearly twice the bound of 2000.
  for (int i = 99; i >= 0; --i) older += "[2015年1月1日1时]old " + std::to_string(i) + "\r\nsecond line\r\n";
  test::writeFile(file, utf8ToGbk(older) + std::string(1, '\0'));
  constexpr std::size_t kBound = 2000;
  ErrorLog log(file, std::make_shared<test::FixedClock>(LocalDateTime{2016, 5, 3, 9, 5, 7}), kBound);
  log.append("new");
  const std::string content = gbkToUtf8(test::readFile(file));
  // Measured on the raw bytes, since the converted text is longer: these Chinese characters take
  // three bytes in UTF-8 and two in GBK.
  EXPECT_LE(test::readFile(file).size(), kBound);
  EXPECT_EQ(content.rfind("[2016年5月3日9时5分7秒]new\r\n[2015年1月1日1时]old 99\r\nsecond line\r\n", 0), 0u);
  const std::string ending("second line\r\n\0", 14);
  // Ending on an entry's second line shows that the cut fell between entries.
  EXPECT_EQ(content.substr(content.size() - ending.size()), ending);
  EXPECT_EQ(content.find('\0'), content.size() - 1);
  EXPECT_EQ(content.find("old 0\r\n"), std::string::npos);
}

// The log remembers what it wrote; a file removed or changed meanwhile is taken as it now is.
TEST_F(ErrorLogFixture, AFileChangedByOthersIsReadAgain) {
  log.append("first");
  std::filesystem::remove(file);
  log.append("second");
  EXPECT_EQ(gbkToUtf8(test::readFile(file)), "[2016年5月3日9时5分7秒]second\r\n" + std::string(1, '\0'));
  // Written without a zero byte, so the next result has none either, unlike the file created anew
  // just before.
  test::writeFile(file, "edited\r\n");
  log.append("third");
  EXPECT_EQ(gbkToUtf8(test::readFile(file)), "[2016年5月3日9时5分7秒]third\r\nedited\r\n");
}

TEST_F(ErrorLogFixture, ARewrittenLogKeepsItsPermissions) {
  log.append("first");
  // Narrowed after the first append has created the file, so the second has permissions to carry
  // over.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  log.append("second");
  EXPECT_EQ(std::filesystem::status(file).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
}  // namespace qm
