#include "app/long_jobs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/busy_job.h"
#include "support/recording_desktop.h"

namespace qm {
namespace {

// Each job's row as the seller meets it: the refusal of each command while it runs (none: the
// command runs beside it) and the question when the window closes.
struct Expected {
  LongJob job;
  const char* idleCaption;
  const char* runningCaption;
  std::optional<std::string> deleteProducts, deleteGroup, clearAll, import, download;
  std::string closeQuestion;
  CloseAnswers answers;
};

const Expected kExpected[] = {
    {LongJob::Download, "开始", "停止", "正在下载商品, 请等下载结束后再删除商品", "正在下载商品, 请等下载结束后再删除分组",
     "正在下载商品, 请等下载结束后再清空数据", "正在下载商品, 请等下载结束后再导入数据包", std::nullopt,
     "当前商品还未下载完毕,是否保存已经下载的商品数据?\r\n\r\n保存请点\"是\"    不保存请点\"否\"",
     CloseAnswers::KeepDropOrStay},
    {LongJob::Export, "导出商品文件", "停止导出", "正在导出商品文件, 请等导出结束后再删除商品",
     "正在导出商品文件, 请等导出结束后再删除分组", "正在导出商品文件, 请等导出结束后再清空数据",
     "正在导出商品文件, 请等导出结束后再导入数据包", std::nullopt, "正在导出商品文件, 是否停止导出并关闭程序?",
     CloseAnswers::StopOrStay},
    {LongJob::AttributePass, "开始下载", "停止下载", "正在补全商品属性, 请等补全结束后再删除商品",
     "正在补全商品属性, 请等补全结束后再删除分组", "正在补全商品属性, 请等补全结束后再清空数据",
     "正在补全商品属性, 请等补全结束后再导入数据包", std::nullopt, "正在补全商品属性, 是否停止并关闭程序?",
     CloseAnswers::StopOrStay},
    {LongJob::Import, "导入淘宝助理数据包", "停止", "正在导入数据包, 请等导入结束后再删除商品",
     "正在导入数据包, 请等导入结束后再删除分组", "正在导入数据包, 请等导入结束后再清空数据",
     "正在导入数据包, 请等这次导入结束", "正在导入数据包, 请等导入结束后再下载商品",
     "正在导入淘宝助理数据包, 是否停止导入并关闭程序?", CloseAnswers::StopOrStay},
    {LongJob::ListingCheck, "发布前检查", "发布前检查", "正在进行发布前检查, 请等检查结束后再删除商品",
     "正在进行发布前检查, 请等检查结束后再删除分组", "正在进行发布前检查, 请等检查结束后再清空数据", std::nullopt,
     std::nullopt, "正在进行发布前检查, 是否停止检查并关闭程序?", CloseAnswers::StopOrStay},
};

std::optional<std::string> expectedRefusal(const Expected& e, GuardedCommand command) {
  switch (command) {
    case GuardedCommand::DeleteProducts: return e.deleteProducts;
    case GuardedCommand::DeleteGroup: return e.deleteGroup;
    case GuardedCommand::ClearAll: return e.clearAll;
    case GuardedCommand::Import: return e.import;
    case GuardedCommand::Download: return e.download;
  }
  return std::nullopt;
}

// Every row, and every pair of a running job and a command: what is refused, in which words,
// and what runs beside it.
TEST(LongJobTable, EachRunningJobRefusesWhatItsRowSays) {
  ASSERT_EQ(longJobTable().size(), std::size(kExpected));
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(longJobRow(e.job).idleCaption);
    const LongJobRow& row = longJobRow(e.job);
    EXPECT_EQ(row.job, e.job);
    EXPECT_STREQ(row.idleCaption, e.idleCaption);
    EXPECT_STREQ(row.runningCaption, e.runningCaption);
    EXPECT_EQ(row.closeQuestion, e.closeQuestion);
    EXPECT_EQ(row.closeAnswers, e.answers);

    LongJobs jobs;
    for (const GuardedCommand command : kGuardedCommands) EXPECT_EQ(jobs.refusal(command), std::nullopt);
    EXPECT_FALSE(jobs.picturesBeingWritten());
    test::BusyJob busy(jobs.slot(e.job));
    ASSERT_TRUE(busy.started());
    for (const GuardedCommand command : kGuardedCommands) {
      SCOPED_TRACE(guardedCommandWords(command));
      EXPECT_EQ(jobs.refusal(command), expectedRefusal(e, command));
    }
    EXPECT_EQ(jobs.picturesBeingWritten(), row.writesPictures);
    busy.release();
    EXPECT_EQ(jobs.refusal(GuardedCommand::DeleteProducts), std::nullopt);
  }
}

// No delete, clearing or import while any job writes the database or the picture folders.
TEST(LongJobTable, NoJobThatWritesLetsADeleteAClearingOrAnImportBesideIt) {
  for (const LongJobRow& row : longJobTable()) {
    if (!row.writesDatabase && !row.writesPictures) continue;
    for (const GuardedCommand command : {GuardedCommand::DeleteProducts, GuardedCommand::DeleteGroup,
                                         GuardedCommand::ClearAll, GuardedCommand::Import})
      EXPECT_NE(row.blocks & unsigned(command), 0u) << row.idleCaption << " / " << guardedCommandWords(command);
  }
  EXPECT_TRUE(longJobRow(LongJob::Download).writesDatabase && longJobRow(LongJob::Download).writesPictures);
  EXPECT_TRUE(longJobRow(LongJob::Import).writesDatabase && longJobRow(LongJob::Import).writesPictures);
  EXPECT_TRUE(longJobRow(LongJob::AttributePass).writesDatabase);
}

// With two jobs running the first in the table's order answers.
TEST(LongJobTable, TheFirstRunningJobInTheTablesOrderAnswers) {
  LongJobs jobs;
  test::BusyJob import(jobs.slot(LongJob::Import));
  test::BusyJob check(jobs.slot(LongJob::ListingCheck));
  EXPECT_EQ(jobs.blocking(GuardedCommand::ClearAll), LongJob::Import);
  EXPECT_EQ(jobs.blocking(GuardedCommand::Import), LongJob::Import);
  EXPECT_EQ(jobs.blocking(GuardedCommand::Download), LongJob::Import);
  import.release();
  EXPECT_EQ(jobs.blocking(GuardedCommand::ClearAll), LongJob::ListingCheck);
  EXPECT_EQ(jobs.blocking(GuardedCommand::Import), std::nullopt);
  EXPECT_EQ(jobs.blocking(GuardedCommand::Download), std::nullopt);
}

// The window's close asks each running job's question in the table's order: No keeps the window
// (and the job) and asks nothing further; Yes stops the job and waits for it; the download's
// three answers go to its own ending.
TEST(LongJobTable, ClosingAsksEachRunningJobAndWindsItDownAsAnswered) {
  LongJobs jobs;
  test::RecordingDesktop desktop;
  std::vector<bool> downloadEndings;
  test::BusyJob download(jobs.slot(LongJob::Download));
  const JobSettling settling{.endDownload = [&](bool keep) {
                               downloadEndings.push_back(keep);
                               jobs.slot(LongJob::Download).requestStop();
                               jobs.slot(LongJob::Download).waitForRuns({});
                             },
                             .whileWaiting = {}};

  desktop.answerNext(MessageAnswer::Cancel);
  EXPECT_FALSE(settleLongJobs(jobs, desktop, settling));
  EXPECT_TRUE(jobs.running(LongJob::Download));
  EXPECT_TRUE(downloadEndings.empty());

  test::BusyJob exporting(jobs.slot(LongJob::Export));
  test::BusyJob import(jobs.slot(LongJob::Import));
  desktop.answerNext(MessageAnswer::Yes);  // keep what the download fetched
  desktop.answerNext(MessageAnswer::No);   // the export goes on: stay
  EXPECT_FALSE(settleLongJobs(jobs, desktop, settling));
  EXPECT_EQ(downloadEndings, std::vector<bool>{true});
  EXPECT_TRUE(jobs.running(LongJob::Export));
  EXPECT_TRUE(jobs.running(LongJob::Import));

  desktop.answerNext(MessageAnswer::Yes);
  desktop.answerNext(MessageAnswer::Yes);
  EXPECT_TRUE(settleLongJobs(jobs, desktop, settling));
  EXPECT_FALSE(jobs.running(LongJob::Export));
  EXPECT_FALSE(jobs.running(LongJob::Import));

  std::vector<std::string> asked;
  for (const Message& message : desktop.messages()) asked.push_back(message.text);
  const std::string download_ = longJobRow(LongJob::Download).closeQuestion;
  const std::string export_ = longJobRow(LongJob::Export).closeQuestion;
  const std::string import_ = longJobRow(LongJob::Import).closeQuestion;
  EXPECT_EQ(asked, (std::vector<std::string>{download_, download_, export_, export_, import_}));
  EXPECT_EQ(desktop.messages()[0].buttons, MessageButtons::YesNoCancel);
  EXPECT_EQ(desktop.messages()[2].buttons, MessageButtons::YesNo);
  EXPECT_EQ(desktop.messages()[2].defaultAnswer, MessageAnswer::No);
}

// A start button's caption follows the clicks; a run ended by its own stop leaves it alone.
TEST(LongJobTable, AStartButtonStartsAndStopsItsJob) {
  class Caption : public CaptionButton {
   public:
    std::string caption() const override { return text; }
    void setCaption(const std::string& caption) override { text = caption; }
    std::string text = "开始下载";
  } button;
  LongJobs jobs;
  std::atomic<bool> stopSeen{false};
  ASSERT_EQ(clickStartStop(jobs, LongJob::AttributePass, button,
                           [&](const JobRun& run) {
                             while (!run.stopped()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                             stopSeen = true;
                           }),
            JobStart::Started);
  EXPECT_EQ(button.text, "停止下载");
  EXPECT_TRUE(jobs.running(LongJob::AttributePass));
  (void)clickStartStop(jobs, LongJob::AttributePass, button, {});
  EXPECT_EQ(button.text, "开始下载");
  jobs.slot(LongJob::AttributePass).waitForRuns({});
  EXPECT_TRUE(stopSeen);
}

}  // namespace
}  // namespace qm
