#include "export/export_run.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>
#include <utility>

#include "export_doubles.h"
#include "app/long_jobs.h"
#include "base/file_failure.h"
#include "net/endpoints.h"
#include "support/export_products.h"
#include "support/file_size_limit.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDone = "导出商品文件完成!\r\n数据文件保存到:";
constexpr const char* kFailed = "非常抱歉,导出失败!";

// Two products in 默认分组, both checked, and the rich one's pictures stored.
struct TwoCheckedProducts : test::ExportRunFixture {
  TwoCheckedProducts() {
    test::storeRow(run.state.productStore, test::richProduct("默认分组"));
    test::storeRow(run.state.productStore, test::plainProduct("默认分组"));
    checkAllOf("默认分组");
    storePictures();
  }
  void storePictures(const std::string& content = "picture") {
    fs::create_directories(picturesFolder());
    for (const std::string& name : test::richProductPictureFiles()) test::writeFile(picturesFolder() + name, content);
  }
};

using test::FileSizeLimit;

TEST(ExportRun, WritesAndTellsWhereInTheStepsOrder) {
  TwoCheckedProducts f;
  f.exportTo(f.run.dir.file("Goods.CSV"));

  const std::vector<SaveFileRequest> dialogs = f.run.desktop.saveFileRequests();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].title, "保存到淘宝助理数据文件");
  EXPECT_EQ(dialogs[0].filterName, "淘宝助理文件");
  EXPECT_EQ(dialogs[0].filterPattern, "*.csv");
  EXPECT_EQ(dialogs[0].defaultExtension, ".csv");
  EXPECT_EQ(dialogs[0].folder, f.run.state.paths.runDirectory);
  EXPECT_EQ(dialogs[0].fileName, "默认分组.csv");

  const std::vector<Message> messages = f.run.desktop.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, kDone + f.run.dir.file("goods.csv"));
  EXPECT_EQ(messages[0].title, "提示");
  EXPECT_EQ(messages[0].icon, MessageIcon::Information);
  // The count after the first product shows when the throttle lets it.
  std::vector<std::string> events = f.busyPanel.events();
  std::erase(events, "show:" + exportProgressText(1, 2));
  EXPECT_EQ(events, (std::vector<std::string>{"show:准备数据中....", "show:" + exportProgressText(0, 2),
                                              "show:写出数据中....", "hide:" + std::string(kBusyPanelRestingText)}));
  EXPECT_EQ(f.busyPanel.messagesBeforeLastHide(), 1u);  // the message comes before the panel goes
  EXPECT_EQ(f.button.caption(), kExportCaption);
  EXPECT_TRUE(fs::exists(f.run.dir.file("goods.csv")));
  EXPECT_TRUE(fs::is_directory(f.run.dir.file("goods")));
}

TEST(ExportRun, NothingCheckedOrCancelledWritesNothing) {
  for (bool checked : {false, true}) {
    test::ExportRunFixture f;
    test::storeRow(f.run.state.productStore, test::plainProduct("默认分组"));
    f.run.state.productList.fill({std::string("默认分组")});
    if (checked) f.run.state.productList.setAllChecked(true);
    f.button.setCaption(kStopExportCaption);

    runExport(f.context(), [] { return false; }, f.progress());  // no dialog answer queued: cancelled

    const std::vector<Message> messages = f.run.desktop.messages();
    if (checked) {
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(f.run.desktop.saveFileRequests().size(), 1u);
    } else {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].text, "未选择到欲导出的商品，请在要导出的商品前面打上勾！");
      EXPECT_EQ(messages[0].title, "Vantrel");
      EXPECT_EQ(messages[0].icon, MessageIcon::Warning);
      EXPECT_TRUE(f.run.desktop.saveFileRequests().empty());
    }
    EXPECT_TRUE(f.busyPanel.events().empty());
    EXPECT_EQ(f.button.caption(), kExportCaption);
    EXPECT_FALSE(fs::exists(f.run.dir.file("默认分组.csv")));
  }
}

TEST(ExportRun, UnwritableTargetFailsAndKeepsTheEarlierFile) {
  TwoCheckedProducts f;
  const std::string target = f.run.dir.file("goods.csv");
  test::writeFile(target, "earlier export");
  {
    FileSizeLimit limit(64);  // the new file is far longer
    f.exportTo(target);
  }
  const std::vector<Message> messages = f.told();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, std::string(kFailed) + "\r\n无法写入文件 " + target + ": 文件超过了允许的大小");
  EXPECT_EQ(messages[0].title, "提示");
  EXPECT_EQ(messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(test::readFile(target), "earlier export");
  EXPECT_EQ(f.busyPanel.messagesBeforeLastHide(), 2u);
  EXPECT_EQ(f.button.caption(), kExportCaption);
  for (const auto& entry : fs::directory_iterator(f.run.dir.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST(ExportRun, TargetInAMissingFolderFails) {
  TwoCheckedProducts f;
  f.exportTo(f.run.dir.file("missing/goods.csv"));
  ASSERT_EQ(f.run.desktop.messages().size(), 1u);
  EXPECT_EQ(f.run.desktop.messages()[0].text,
            std::string(kFailed) + "\r\n无法创建文件夹 " + f.run.dir.file("missing/goods") + ": 文件夹不存在");
  EXPECT_FALSE(fs::exists(f.run.dir.file("missing")));
}

// A stop seen at any safe point (before a product is read, before one is written out, before the
// file is written) ends the run without a file, a message or a caption change.
TEST(ExportRun, StopAtAnySafePointWritesNoFile) {
  const int checksBeforeWriting = 2 + 2 + 1;
  for (int stopAt = 1; stopAt <= checksBeforeWriting; ++stopAt) {
    TwoCheckedProducts f;
    const std::string target = f.run.dir.file("goods.csv");
    test::writeFile(target, "earlier export");
    f.button.setCaption(kExportCaption);  // as the stop click left it
    const int changesBefore = f.button.changes();
    f.run.desktop.answerNextSaveFile(target);
    int checks = 0;
    runExport(f.context(), [&] { return ++checks >= stopAt; }, f.progress());

    EXPECT_EQ(test::readFile(target), "earlier export") << "stop at check " << stopAt;
    EXPECT_TRUE(f.told().empty()) << stopAt;
    ASSERT_FALSE(f.busyPanel.events().empty());
    EXPECT_EQ(f.busyPanel.events().back(), "hide:" + std::string(kBusyPanelRestingText));
    EXPECT_EQ(f.button.changes(), changesBefore) << stopAt;
  }
}

// A checked row whose product is gone (deleted since the list was filled) is left out of the
// file, and the message says how many.
TEST(ExportRun, ProductNumberWithoutRowIsLeftOutAndTold) {
  test::ExportRunFixture f;
  EXPECT_EQ(readExportRecord(f.run.state.productStore, "999"), std::nullopt);
  test::storeRow(f.run.state.productStore, test::plainProduct("默认分组"));
  const std::string gone = test::storeRow(f.run.state.productStore, test::plainProduct("默认分组"));
  f.checkAllOf("默认分组");
  ASSERT_EQ(f.run.state.productStore.write("DELETE FROM \"商品数据\" WHERE \"编号\"=?", {gone}), "");

  f.exportTo(f.run.dir.file("goods.csv"));

  ASSERT_EQ(f.run.desktop.messages().size(), 1u);
  EXPECT_EQ(f.run.desktop.messages()[0].text,
            kDone + f.run.dir.file("goods.csv") + "\r\n\r\n1 件商品已不存在, 未导出");
  const std::string text = utf16leToUtf8(std::string_view(test::readFile(f.run.dir.file("goods.csv"))).substr(2));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);  // one product after the header
  EXPECT_NE(text.find("\r\n\"B\"\t"), std::string::npos);
}

// A busy panel that runs `edit` once, when the export starts preparing the products after the
// save dialog: an edit the seller makes in the settings panel while the export runs.
class EditingBusyPanel : public BusyPanel {
 public:
  explicit EditingBusyPanel(std::function<void()> edit) : edit_(std::move(edit)) {}
  void showWithText(const std::string& text) override {
    if (text == "准备数据中...." && edit_) std::exchange(edit_, {})();
  }
  void hideWithText(const std::string&) override {}

 private:
  std::function<void()> edit_;
};

// The price ranges are read when the export starts: an edit while it runs, sound or not, reaches
// none of its products.
TEST(ExportRun, APriceRangeEditDuringTheExportHasNoEffectOnIt) {
  for (const char* edited : {"0-:*3+0", "0-50:*1.5+2;60-:*1.2+0"}) {
    TwoCheckedProducts f;
    f.useSettings("PriceRulesOn=真\r\nPriceRules=0-:*2+0.01\r\n");
    EditingBusyPanel panel([&] {
      Settings form = f.run.state.settings.form();
      form.priceRules = edited;
      f.run.state.settings.setForm(form);
    });
    f.run.desktop.answerNextSaveFile(f.run.dir.file("goods.csv"));
    runExport(exportContext(f.run.state, f.run.desktop, panel, f.button), [] { return false; }, {});

    ASSERT_EQ(f.run.state.settings.panelOptions().priceRules, edited);  // the edit was made
    const std::string text = utf16leToUtf8(std::string_view(test::readFile(f.run.dir.file("goods.csv"))).substr(2));
    EXPECT_NE(text.find("\t198.01\t"), std::string::npos) << edited;  // 99.00 by the ranges at the start
    EXPECT_NE(text.find("\t10.01\t"), std::string::npos) << edited;   // 5
  }
}

// After 清空所有数据 the list holds no row, so nothing gone can be checked and exported.
TEST(ExportRun, AfterClearingAllDataTheListIsEmpty) {
  TwoCheckedProducts f;
  ASSERT_EQ(f.run.state.productList.rows()->size(), 2u);
  EXPECT_TRUE(clearAllData(f.run.state, f.run.desktop, f.busyPanel));
  EXPECT_EQ(f.run.state.productList.rows()->size(), 0u);
  EXPECT_TRUE(f.run.state.productList.checkedRows(true).numbers.empty());
}

// Whatever keeps the export from putting a product or picture in place ends it with
// "非常抱歉,导出失败!" and the reason; an earlier file and earlier pictures stay whole, and the
// pictures the run copied go again.
TEST(ExportRun, AFailureIsToldWithItsReason) {
  const struct {
    const char* name;
    std::function<void(const std::string& runDir)> setUp;
    std::string doing, file, reason;  // the message's second line: doing, the run directory + file, reason
    bool folderStays = true;          // the picture folder after the run; one this run made goes
    rlim_t diskBytes = RLIM_INFINITY;
  } cases[] = {
      {"a file holds the picture folder's name",
       [](const std::string& runDir) { test::writeFile(runDir + "/goods", "a file"); },
       "无法创建文件夹 ", "goods", "同名的文件已存在"},
      {"a link named like a picture",
       [](const std::string& runDir) {
         fs::create_directory(runDir + "/goods");
         test::writeFile(runDir + "/precious", "keep");
         fs::create_symlink(runDir + "/precious", runDir + "/goods/" + test::richProductPictureFiles()[0]);
       },
       "无法写入文件 ", "goods/" + test::richProductPictureFiles()[0], "是一个符号链接, 不会写入它指向的文件"},
      {"a picture that cannot be read",
       [](const std::string& runDir) {
         fs::remove(runDir + "/images/默认分组/" + test::richProductPictureFiles()[1]);
         fs::create_directory(runDir + "/images/默认分组/" + test::richProductPictureFiles()[1]);
       },
       "无法读取文件 ", "images/默认分组/" + test::richProductPictureFiles()[1], "是一个文件夹", false},
      {"a pipe named like a stored picture",
       [](const std::string& runDir) {
         fs::remove(runDir + "/images/默认分组/" + test::richProductPictureFiles()[1]);
         ASSERT_EQ(::mkfifo((runDir + "/images/默认分组/" + test::richProductPictureFiles()[1]).c_str(), 0600), 0);
       },
       "无法读取文件 ", "images/默认分组/" + test::richProductPictureFiles()[1], "不是普通文件 (是管道、设备或套接字)", false},
      {"a full disk after the pictures", [](const std::string&) {}, "无法写入文件 ", "goods.csv", "文件超过了允许的大小",
       false, 300},
  };
  for (const auto& c : cases) {
    TwoCheckedProducts f;
    const std::string runDir = f.run.dir.str();
    test::writeFile(f.run.dir.file("goods.csv"), "earlier export");
    c.setUp(runDir);
    {
      const FileSizeLimit disk(c.diskBytes);
      f.exportTo(f.run.dir.file("goods.csv"));
    }

    ASSERT_EQ(f.told().size(), 1u) << c.name;
    EXPECT_EQ(fs::exists(runDir + "/goods"), c.folderStays) << c.name;
    EXPECT_EQ(f.told()[0].text, std::string(kFailed) + "\r\n" + c.doing + f.run.dir.file(c.file) + ": " + c.reason) << c.name;
    EXPECT_EQ(test::readFile(f.run.dir.file("goods.csv")), "earlier export") << c.name;
    if (fs::exists(runDir + "/precious")) { EXPECT_EQ(test::readFile(runDir + "/precious"), "keep"); }
  }
}

// A name that is only ".csv" (in any case, or twice) would make the folder it is in the picture
// folder: the export is refused, and nothing is written or copied into that folder.
TEST(ExportRun, AFileNamedOnlyCsvIsRefused) {
  for (const char* chosen : {".csv", ".CSV", ".csv.Csv"}) {
    TwoCheckedProducts f;
    const std::vector<std::string> before = test::entryNames(f.run.dir.str());
    f.exportTo(f.run.dir.file(chosen));

    ASSERT_EQ(f.told().size(), 1u) << chosen;
    EXPECT_TRUE(f.told()[0].text.starts_with(std::string(kFailed) + "\r\n无法写入文件 " + f.run.dir.file(".csv") + ": "))
        << chosen << ": " << f.told()[0].text;
    EXPECT_EQ(test::entryNames(f.run.dir.str()), before) << chosen;
    EXPECT_EQ(f.button.caption(), kExportCaption) << chosen;
  }
}

// A write cut short by a file-size limit fails the export; the pictures of an earlier export stay
// whole, and no temporary file is left in either folder.
TEST(ExportRun, APictureCutShortFailsAndKeepsTheEarlierPicture) {
  TwoCheckedProducts f;
  f.storePictures(std::string(4096, 'p'));
  const std::string earlier = f.run.dir.file("goods/" + test::richProductPictureFiles()[0]);
  fs::create_directory(f.run.dir.file("goods"));
  test::writeFile(earlier, "earlier picture");
  {
    FileSizeLimit limit(1024);
    f.exportTo(f.run.dir.file("goods.csv"));
  }
  ASSERT_EQ(f.run.desktop.messages().size(), 1u);
  EXPECT_EQ(f.run.desktop.messages()[0].text,
            std::string(kFailed) + "\r\n无法写入文件 " + earlier + ": 文件超过了允许的大小");
  EXPECT_EQ(test::readFile(earlier), "earlier picture");
  EXPECT_EQ(test::entryNames(f.run.dir.file("goods")), std::vector<std::string>{test::richProductPictureFiles()[0]});
  EXPECT_FALSE(fs::exists(f.run.dir.file("goods.csv")));
}

// A picture the product names but the group's folder does not hold: the file is written, and the
// message says so instead of 完成.
TEST(ExportRun, AMissingStoredPictureIsNotCalledDone) {
  TwoCheckedProducts f;
  fs::remove(f.picturesFolder() + test::richProductPictureFiles()[2]);
  f.exportTo(f.run.dir.file("goods.csv"));
  ASSERT_EQ(f.run.desktop.messages().size(), 1u);
  const Message message = f.run.desktop.messages()[0];
  EXPECT_EQ(message.text, "数据文件保存到:" + f.run.dir.file("goods.csv") +
                              "\r\n\r\n1 张图片在图片文件夹中不存在, 没有复制; 导入后这些商品缺少图片" +
                              "\r\n图片文件夹中没有: " + test::richProductPictureFiles()[2]);
  EXPECT_EQ(message.icon, MessageIcon::Warning);
  EXPECT_TRUE(fs::exists(f.run.dir.file("goods.csv")));
}

// Each picture not copied and each price left as stored gets its own line under the counts, and
// any of them keeps the file from being called done.
TEST(ExportRun, TheReportCountsFirstAndListsEachItem) {
  const struct {
    ExportResult result;
    std::string counts;
    std::vector<std::string> lines;
  } cases[] = {
      {{.missingPictures = {"a.tbi", "b.tbi"}},
       "\r\n\r\n2 张图片在图片文件夹中不存在, 没有复制; 导入后这些商品缺少图片",
       {"图片文件夹中没有: a.tbi", "图片文件夹中没有: b.tbi"}},
      {{.unsafePictureNames = {"../evil.tbi"}},
       "\r\n\r\n1 张图片的名字含有 / \\ 或 .., 没有复制",
       {"名字不安全, 没有复制: ../evil.tbi"}},
      {{.priceProblems = {"连衣裙: 价格区间不全"}},
       "\r\n\r\n1 件商品的价格没有按设置改, 按存储的价格导出",
       {"连衣裙: 价格区间不全"}},
  };
  for (const auto& c : cases) {
    const ExportReport report = exportReport(c.result, "/t/goods.csv", {});
    EXPECT_EQ(report.text, "数据文件保存到:/t/goods.csv" + c.counts);
    EXPECT_EQ(report.lines, c.lines);
    EXPECT_FALSE(report.complete);
  }
  const ExportReport done = exportReport({}, "/t/goods.csv", {});
  EXPECT_EQ(done.text, std::string(kDone) + "/t/goods.csv");
  EXPECT_TRUE(done.lines.empty());
  EXPECT_TRUE(done.complete);
}

// The question before replacing is asked about the file really written, whatever case was typed;
// No opens the dialog again.
TEST(ExportRun, AsksBeforeReplacingTheLowerCasedFile) {
  for (MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
    TwoCheckedProducts f;
    const std::string target = f.run.dir.file("two.csv");
    test::writeFile(target, "earlier export");
    f.run.desktop.answerNext(answer);
    f.exportTo(f.run.dir.file("TWO.CSV"));  // a No leaves the second dialog unanswered: cancelled

    const std::vector<Message> messages = f.run.desktop.messages();
    ASSERT_GE(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, target + " 已存在。\r\n要替换它吗?");
    EXPECT_EQ(messages[0].buttons, MessageButtons::YesNo);
    const std::vector<SaveFileRequest> dialogs = f.run.desktop.saveFileRequests();
    EXPECT_FALSE(dialogs[0].confirmOverwrite);
    if (answer == MessageAnswer::No) {
      ASSERT_EQ(dialogs.size(), 2u);
      EXPECT_EQ(dialogs[1].fileName, "TWO.CSV");
      EXPECT_EQ(test::readFile(target), "earlier export");
      EXPECT_EQ(messages.size(), 1u);
    } else {
      EXPECT_EQ(dialogs.size(), 1u);
      ASSERT_EQ(messages.size(), 2u);
      EXPECT_EQ(messages[1].text, kDone + target);
    }
  }
}

// Another program holding a read on the database (a backup, a database browser) neither fails the
// export nor is shut out by it.
TEST(ExportRun, ExportsWhileAnotherProgramReadsTheDatabase) {
  TwoCheckedProducts f;
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(f.run.state.paths.databaseFile.c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_busy_timeout(other, 2000);
  EXPECT_EQ(sqlite3_exec(other, "BEGIN; SELECT count(*) FROM \"商品数据\";", nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(other);

  f.exportTo(f.run.dir.file("goods.csv"));
  ASSERT_EQ(f.told().size(), 1u);
  EXPECT_EQ(f.told()[0].text, kDone + f.run.dir.file("goods.csv"));

  // The window's own connection opened again (as after 清空所有数据) waits for the reader too.
  f.run.state.productStore.close();
  std::thread reader([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
  });
  EXPECT_FALSE(f.run.state.productStore.open().has_value());
  reader.join();
  sqlite3_close(other);
  EXPECT_EQ(readExportRecord(f.run.state.productStore, "1").value()[Slot::price], "99.00");
}

// An export of several megabytes is the header followed by each product's line as exporting the
// product alone gives it; a stop late in it, after pieces of it were written, keeps the earlier
// file and leaves no temporary file.
TEST(WriteExportFile, ALargeExportIsWrittenWholeOrNotAtAll) {
  test::ExportRunFixture f;
  const std::string number = test::storeRow(f.run.state.productStore, test::richProduct("默认分组"));
  const ProductRecord rich = readExportRecord(f.run.state.productStore, number).value();
  ExportJob job;
  job.targetPath = f.run.dir.file("goods.csv");
  job.pictureSourceFolder = f.picturesFolder();
  job.options = PreparationOptions{};
  job.quoting = [] { return Quoting{}; };
  const auto never = [] { return false; };

  ASSERT_EQ(writeExportFile({rich}, job, {}, never).outcome, ExportOutcome::Written);
  const std::string header = assistantFileBytes(assistantHeader(job.layout));
  const std::string alone = test::readFile(job.targetPath);
  ASSERT_TRUE(alone.starts_with(header));
  const std::vector<ProductRecord> many(3000, rich);
  std::string expected = header;
  for (std::size_t i = 0; i < many.size(); ++i) expected += alone.substr(header.size());
  ASSERT_GT(expected.size(), 2u << 20);

  ASSERT_EQ(writeExportFile(many, job, {}, never).outcome, ExportOutcome::Written);
  EXPECT_TRUE(test::readFile(job.targetPath) == expected);

  for (std::size_t stopAt : {many.size(), many.size() + 1}) {  // before the last product, before the commit
    std::size_t checks = 0;
    EXPECT_EQ(writeExportFile(many, job, {}, [&] { return ++checks >= stopAt; }).outcome, ExportOutcome::Stopped);
    EXPECT_EQ(checks, stopAt);
    EXPECT_TRUE(test::readFile(job.targetPath) == expected) << stopAt;
    for (const auto& entry : fs::directory_iterator(f.run.dir.path()))
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

// Products read at their turn: a stop the reading meets between two products stops the file as
// the export's own stop does; it is not taken for the end of the list.
TEST(WriteExportFile, AStopBetweenProductsReadAtTheirTurnWritesNoFile) {
  test::ExportRunFixture f;
  std::vector<std::string> numbers;
  for (int i = 0; i < 3; ++i) numbers.push_back(test::storeRow(f.run.state.productStore, test::plainProduct("默认分组")));
  ExportJob job;
  job.targetPath = f.run.dir.file("goods.csv");
  job.pictureSourceFolder = f.picturesFolder();
  job.quoting = [] { return Quoting{}; };
  test::writeFile(job.targetPath, "earlier export");
  for (int stopAt = 1; stopAt <= 3; ++stopAt) {
    int checks = 0;
    StoredRecordSource source(f.run.state.productStore, numbers, [&] { return ++checks >= stopAt; });
    EXPECT_EQ(writeExportFile(source, job, {}, [] { return false; }).outcome, ExportOutcome::Stopped) << stopAt;
    EXPECT_EQ(test::readFile(job.targetPath), "earlier export") << stopAt;
  }
  StoredRecordSource source(f.run.state.productStore, numbers, [] { return false; });
  EXPECT_EQ(writeExportFile(source, job, {}, [] { return false; }).outcome, ExportOutcome::Written);
}

TEST(RelocationAddress, AskedOnceAndUsedOnlyWithADirectoryHost) {
  Endpoints endpoints;
  endpoints.directoryHost = "http://dir.example";
  endpoints.relocationHost = "http://reloc.example";
  const struct {
    const char* answer;
    const char* address;
  } cases[] = {{"http://now.example/r7.asp", "http://now.example/r7.asp"},
               {"<html>error</html>", "http://reloc.example/repic.asp"},
               {"", "http://reloc.example/repic.asp"}};
  for (const auto& c : cases) {
    RelocationAddress relocation;
    std::vector<std::string> asked;
    const TextFetcher fetch = [&](const std::string& address) {
      asked.push_back(address);
      return std::string(c.answer);
    };
    for (int i = 0; i < 2; ++i) {
      const Quoting quoting = relocation.quoting(endpoints, fetch);
      EXPECT_EQ(quoting.oldRelocationPage, "http://dir.example/repic.asp");
      EXPECT_EQ(quoting.relocationAddress, c.address);
    }
    EXPECT_EQ(asked, std::vector<std::string>{"http://dir.example/get.txt"});
  }

  RelocationAddress relocation;
  bool asked = false;
  const Quoting quoting = relocation.quoting(Endpoints{}, [&](const std::string&) {
    asked = true;
    return std::string("http://now.example/r7.asp");
  });
  EXPECT_FALSE(asked);
  EXPECT_EQ(quotedForm("http://dir.example/repic.asp", quoting), "\"http://dir.example/repic.asp\"");
}

// 按钮3 as the window wires it: a click starts `routine` on the export's slot, or stops it.
class ExportButtonCommand {
 public:
  using Routine = std::function<void(const StopCheck& stop)>;
  ExportButtonCommand(LongJobs& jobs, ExportButton& button, Routine routine)
      : jobs_(jobs), button_(button), routine_(std::move(routine)) {}
  void click() { click(routine_); }
  void click(Routine routine) {
    (void)clickStartStop(jobs_, LongJob::Export, button_,
                         [routine = std::move(routine)](const JobRun& run) { routine(run.stopCheck()); });
  }

 private:
  LongJobs& jobs_;
  ExportButton& button_;
  Routine routine_;
};

// The button starts the run on its slot and stops it; a run superseded by a newer start stops
// even though the newer start cleared the slot's stop request.
TEST(ExportButtonCommand, StartsStopsAndStopsASupersededRun) {
  test::FakeExportButton button;
  std::promise<void> firstStopped;
  std::promise<void> secondStarted;
  std::atomic<int> started{0};
  LongJobs worker;  // last: its end waits for the runs, which use the above
  ExportButtonCommand command(worker, button, [&](const StopCheck& stop) {
    if (++started == 1) {
      while (!stop()) std::this_thread::yield();
      firstStopped.set_value();
    } else {
      secondStarted.set_value();
    }
  });

  command.click();
  EXPECT_EQ(button.caption(), kStopExportCaption);
  command.click();
  EXPECT_EQ(button.caption(), kExportCaption);
  EXPECT_EQ(firstStopped.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);

  command.click();
  EXPECT_EQ(secondStarted.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(button.caption(), kStopExportCaption);
}

TEST(ExportButtonCommand, ANewStartStopsTheRunItReplaces) {
  test::FakeExportButton button;
  std::promise<void> firstStopped;
  std::atomic<int> started{0};
  std::atomic<bool> release{false};
  LongJobs worker;
  ExportButtonCommand command(worker, button, [&](const StopCheck& stop) {
    if (++started == 1) {
      while (!release) std::this_thread::yield();  // e.g. waiting in a long request
      while (!stop()) std::this_thread::yield();
      firstStopped.set_value();
    }
  });
  command.click();  // start
  // The first run must be the one counted first; a loaded machine may start the threads late.
  while (started == 0) std::this_thread::yield();
  command.click();  // stop
  command.click();  // start again: the worker's stop request is cleared
  release = true;
  EXPECT_EQ(firstStopped.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

// A run replaced by a newer one (stopped, then started again before it ended) leaves the caption
// to the newer run however it ends; the newer run puts the caption back when it ends.
TEST(ExportButtonCommand, AReplacedRunLeavesTheCaptionToTheRunAfterIt) {
  std::promise<void> mayGoOn[2];
  std::promise<void> ended[2];
  std::shared_future<void> goOn[2] = {mayGoOn[0].get_future().share(), mayGoOn[1].get_future().share()};
  std::future<void> hasEnded[2] = {ended[0].get_future(), ended[1].get_future()};
  TwoCheckedProducts f;  // no save dialog answer: each run ends as cancelled
  LongJobs worker;
  const auto run = [&](int n) {
    return [&, n](const StopCheck& stop) {
      (void)goOn[n].wait_for(std::chrono::seconds(10));
      runExport(f.context(), stop, f.progress());
      ended[n].set_value();
    };
  };
  ExportButtonCommand command(worker, f.button, run(0));

  command.click();        // start
  command.click();        // stop
  command.click(run(1));  // start again while the first run still waits
  ASSERT_EQ(f.button.caption(), kStopExportCaption);
  mayGoOn[0].set_value();
  ASSERT_EQ(hasEnded[0].wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(f.button.caption(), kStopExportCaption);
  mayGoOn[1].set_value();
  ASSERT_EQ(hasEnded[1].wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(f.button.caption(), kExportCaption);
}

}  // namespace
}  // namespace qm
