#include "package/import_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "package/assistant_file_reading.h"
#include "export/export_doubles.h"
#include "groups/group_tree.h"
#include "support/busy_job.h"
#include "support/export_products.h"

namespace qm {
namespace {

// The export's golden file with a bad line after its two products: an importable package.
std::string packageWithABadLine() {
  std::string problem;
  // value() throws when the golden file can't be decoded, so a broken fixture ends the test here
  // instead of importing an empty package.
  const std::string text =
      assistantFileText(test::readFile(std::string(QUILLMARK_EXPORT_FIXTURES) + "/two_products_older.csv"), &problem)
          .value();
  // The leading line break keeps the bad line apart from the last product. Its single TAB makes
  // two fields, where the older layout's header has 48 TABs and so 49 fields.
  return assistantFileBytes(text + "\r\n坏行\t只有两个字段\r\n");
}

// Member order matters: context is built from run and panel, so both must be declared before it.
struct ImportRunFixture {
  test::RunDirectory run;
  std::shared_ptr<test::MessageCountingBusyPanel> panel = std::make_shared<test::MessageCountingBusyPanel>(run.desktop);
  ImportContext context = importContext(run.state, run.desktop, panel);

  ImportRunFixture() {
    run.state.currentGroupKey.set(kDefaultGroupName);
    test::writeFile(run.dir.file("package.csv"), packageWithABadLine());
  }
  // The query yields one row per stored product, so the row count is the product count.
  std::size_t storedRows() { return run.state.productStore.query("SELECT 1 FROM 商品数据", {}).rowCount(); }
};

// A refused import asks for no file, stores nothing and says why.
TEST(ImportRun, IsRefusedOutsideAGroupAndBesideOtherLongWork) {
  struct Case {
    const char* name;
    std::string group;
    std::optional<LongJob> busy;
    ImportStart expected;
    std::string message;
  };
  const Case cases[] = {
      {"the root", kRootGroupName, std::nullopt, ImportStart::NoGroup, kRootGroupHoldsNoProducts},
      {"no group", "", std::nullopt, ImportStart::NoGroup, kRootGroupHoldsNoProducts},
      {"a download", kDefaultGroupName, LongJob::Download, ImportStart::OtherWork,
       "正在下载商品, 请等下载结束后再导入数据包"},
      {"an export", kDefaultGroupName, LongJob::Export, ImportStart::OtherWork,
       "正在导出商品文件, 请等导出结束后再导入数据包"},
      {"an import", kDefaultGroupName, LongJob::Import, ImportStart::OtherWork, "正在导入数据包, 请等这次导入结束"},
      {"an attribute pass", kDefaultGroupName, LongJob::AttributePass, ImportStart::OtherWork,
       "正在补全商品属性, 请等补全结束后再导入数据包"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportRunFixture f;
    f.run.state.currentGroupKey.set(c.group);
    std::optional<test::BusyJob> busy;
    // Occupies the job's slot, so startImport finds that work already running.
    if (c.busy) busy.emplace(f.run.state.jobs.slot(*c.busy));
    // A usable file is ready, so an import that wrongly went ahead would show up as a file request
    // or stored rows.
    f.run.desktop.answerNextOpenFile(f.run.dir.file("package.csv"));
    EXPECT_EQ(startImport(f.context), c.expected);
    if (busy) busy->release();
    ASSERT_EQ(f.run.desktop.messages().size(), 1u);
    EXPECT_EQ(f.run.desktop.messages()[0].text, c.message);
    EXPECT_EQ(f.run.desktop.messages()[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(f.run.desktop.openFileRequests().empty());
    EXPECT_TRUE(f.panel->events().empty());
    EXPECT_EQ(f.storedRows(), 0u);
  }
}

// The panel's 停止 on the running import: the line in hand is finished, no further one is taken,
// the panel keeps saying that it stops, and the report says what was stored.
TEST(ImportRun, StopEndsAtAProductBoundaryAndTheReportSaysSo) {
  ImportRunFixture f;
  // Requests the stop from within the import's own progress call, which fixes the moment without
  // relying on timing.
  class StoppingPanel : public test::MessageCountingBusyPanel {
   public:
    using MessageCountingBusyPanel::MessageCountingBusyPanel;
    void showWithText(const std::string& text) override {
      // Recorded before the stop, so the progress text precedes the stopping text in the events.
      test::MessageCountingBusyPanel::showWithText(text);
      if (context && text == importProgressText(1, 3, 0)) stopImport(*context);
    }
    // Set after construction, because the context itself needs the panel first.
    const ImportContext* context = nullptr;
  };
  auto panel = std::make_shared<StoppingPanel>(f.run.desktop);
  ImportContext context = importContext(f.run.state, f.run.desktop, panel);
  panel->context = &context;
  f.run.desktop.answerNextOpenFile(f.run.dir.file("package.csv"));

  ASSERT_EQ(startImport(context), ImportStart::Started);
  // The import may still run after startImport returns; this polls every 5 ms, for about 10
  // seconds at least, before giving up.
  for (int waited = 0; f.run.state.jobs.running(LongJob::Import) && waited < 10000; waited += 5)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_FALSE(f.run.state.jobs.running(LongJob::Import));

  EXPECT_EQ(f.storedRows(), 1u);
  const std::vector<std::string> events{"show:" + std::string(kImportReading), "show:" + importProgressText(1, 3, 0),
                                        "show:正在停止: 当前商品保存后停止...", "hide:"};
  EXPECT_EQ(panel->events(), events);
  EXPECT_EQ(panel->messagesBeforeLastHide(), 0u);  // the panel goes before the report shows
  ASSERT_EQ(f.run.desktop.messages().size(), 1u);
  EXPECT_TRUE(f.run.desktop.messages()[0].text.starts_with("导入已停止: ")) << f.run.desktop.messages()[0].text;
  EXPECT_EQ(f.run.desktop.messages()[0].icon, MessageIcon::Warning);
  ASSERT_EQ(f.run.desktop.openFileRequests().size(), 1u);
  EXPECT_EQ(f.run.desktop.openFileRequests()[0].filterPattern, "*.csv");
}

}  // namespace
}  // namespace qm
