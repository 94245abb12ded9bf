#include "app/long_jobs.h"

#include "acquisition/attribute_completion.h"
#include "acquisition/download_panel.h"
#include "export/export_run.h"
#include "package/import_run.h"

namespace qm {
namespace {

// What every job that writes the database or the picture folders refuses: a delete or a clearing
// would take away what it stores, an import would store beside it into the same folders.
constexpr unsigned kStoreCommands =
    GuardedCommand::DeleteProducts | GuardedCommand::DeleteGroup | GuardedCommand::ClearAll | GuardedCommand::Import;

// An import and a download store into the same group's rows and picture folder: neither starts
// beside the other.
constexpr unsigned kImportBlocks = kStoreCommands | GuardedCommand::Download;

constexpr const char* kListingCheckCaption = "发布前检查";

// The export and the listing check read the ticked products and their pictures: what they read
// may not go meanwhile. The export also keeps an import out, as it always has; the check reads its
// rows once at its start, so an import may run beside it.
const std::array<LongJobRow, kLongJobCount> kTable{{
    {LongJob::Download, download_text::kStart, download_text::kStop, true, true, kStoreCommands,
     "正在下载商品, 请等下载结束后再", nullptr, download_text::kSaveQuestion, CloseAnswers::KeepDropOrStay},
    {LongJob::Export, kExportCaption, kStopExportCaption, false, false, kStoreCommands,
     "正在导出商品文件, 请等导出结束后再", nullptr, "正在导出商品文件, 是否停止导出并关闭程序?",
     CloseAnswers::StopOrStay},
    {LongJob::AttributePass, kStartPropertyDownload, kStopPropertyDownload, true, false, kStoreCommands,
     "正在补全商品属性, 请等补全结束后再", nullptr, "正在补全商品属性, 是否停止并关闭程序?", CloseAnswers::StopOrStay},
    {LongJob::Import, kImportPackageCaption, "停止", true, true, kImportBlocks, "正在导入数据包, 请等导入结束后再",
     "正在导入数据包, 请等这次导入结束", "正在导入淘宝助理数据包, 是否停止导入并关闭程序?", CloseAnswers::StopOrStay},
    {LongJob::ListingCheck, kListingCheckCaption, kListingCheckCaption, false, false,
     GuardedCommand::DeleteProducts | GuardedCommand::DeleteGroup | GuardedCommand::ClearAll,
     "正在进行发布前检查, 请等检查结束后再", nullptr, "正在进行发布前检查, 是否停止检查并关闭程序?",
     CloseAnswers::StopOrStay},
}};

bool blocks(const LongJobRow& row, GuardedCommand command) { return (row.blocks & unsigned(command)) != 0; }

GuardedCommand commandOf(LongJob job) { return job == LongJob::Import ? GuardedCommand::Import : GuardedCommand{}; }

}  // namespace

const char* guardedCommandWords(GuardedCommand command) {
  switch (command) {
    case GuardedCommand::DeleteProducts: return "删除商品";
    case GuardedCommand::DeleteGroup: return "删除分组";
    case GuardedCommand::ClearAll: return "清空数据";
    case GuardedCommand::Import: return "导入数据包";
    case GuardedCommand::Download: return "下载商品";
  }
  return "";
}

const std::array<LongJobRow, kLongJobCount>& longJobTable() { return kTable; }

const LongJobRow& longJobRow(LongJob job) { return kTable[static_cast<std::size_t>(job)]; }

std::string jobRefusal(LongJob running, GuardedCommand command) {
  const LongJobRow& row = longJobRow(running);
  if (row.againRefusal && commandOf(running) == command) return row.againRefusal;
  return std::string(row.refusalLead) + guardedCommandWords(command);
}

std::optional<LongJob> LongJobs::blocking(GuardedCommand command) const {
  for (const LongJobRow& row : kTable)
    if (blocks(row, command) && running(row.job)) return row.job;
  return std::nullopt;
}

std::optional<std::string> LongJobs::refusal(GuardedCommand command) const {
  const std::optional<LongJob> job = blocking(command);
  if (!job) return std::nullopt;
  return jobRefusal(*job, command);
}

bool LongJobs::picturesBeingWritten() const {
  for (const LongJobRow& row : kTable)
    if (row.writesPictures && running(row.job)) return true;
  return false;
}

JobStart clickStartStop(LongJobs& jobs, LongJob job, CaptionButton& button, JobSlot::Routine routine,
                        JobSlot::Face face) {
  const LongJobRow& row = longJobRow(job);
  JobSlot& slot = jobs.slot(job);
  if (button.caption() != row.idleCaption) {
    slot.requestStop();
    button.setCaption(row.idleCaption);
    return JobStart::Busy;
  }
  button.setCaption(row.runningCaption);
  const JobStart started = slot.start(std::move(routine), std::move(face));
  // Without a run the button must not stay on its running caption.
  if (started != JobStart::Started) button.setCaption(row.idleCaption);
  return started;
}

namespace {

MessageAnswer ask(Desktop& desktop, const LongJobRow& row) {
  const bool threeWay = row.closeAnswers == CloseAnswers::KeepDropOrStay;
  return desktop.showMessage({.text = row.closeQuestion,
                              .title = download_text::kSaveQuestionTitle,
                              .icon = MessageIcon::Question,
                              .buttons = threeWay ? MessageButtons::YesNoCancel : MessageButtons::YesNo,
                              .defaultAnswer = threeWay ? MessageAnswer::Yes : MessageAnswer::No});
}

}  // namespace

bool settleLongJobs(LongJobs& jobs, Desktop& desktop, const JobSettling& settling) {
  for (const LongJobRow& row : kTable) {
    if (!jobs.running(row.job)) continue;
    const MessageAnswer answer = ask(desktop, row);
    if (row.closeAnswers == CloseAnswers::KeepDropOrStay) {
      if (answer == MessageAnswer::Cancel) return false;
      settling.endDownload(answer == MessageAnswer::Yes);
      continue;
    }
    if (answer != MessageAnswer::Yes) return false;
    jobs.slot(row.job).requestStop();
    jobs.slot(row.job).waitForRuns(settling.whileWaiting);
  }
  return true;
}

}  // namespace qm
