/*
 * Runs the export of the checked products and the check that can precede it. runExport goes
 * through selection, rules, word list, optional check and target file in turn, and a refusal at
 * any of these ends it before anything is exported. writeExportFile then takes the records one at
 * a time from a source, prepares them, copies their pictures and gathers the lines in a temporary
 * file that replaces the target at the end. exportReport turns the outcome into the text shown.
 * The panel's options are read once per run, so an edit made meanwhile does not mix into it.
 */
#include "export/export_run.h"

#include <cerrno>
#include <filesystem>
#include <utility>

#include "base/run_counts.h"
#include "base/app_paths.h"
#include "base/progress_throttle.h"
#include "base/replace_file.h"
#include "base/temporary_files.h"
#include "export/banned_word_file.h"
#include "export/listing_rules.h"
#include "package/picture_folder.h"
#include "product/product_store.h"
#include "productlist/product_list.h"
#include "settings/settings_state.h"
#include "textutil/encoding.h"
#include "textutil/text_cleanup.h"

namespace qm {
namespace {

constexpr const char* kNothingChecked = "未选择到欲导出的商品，请在要导出的商品前面打上勾！";
constexpr const char* kNothingCheckedToCheck = "未选择到要检查的商品，请在要检查的商品前面打上勾！";
constexpr const char* kDialogTitle = "保存到淘宝助理数据文件";
constexpr const char* kDialogFilterName = "淘宝助理文件";
constexpr const char* kDialogFilterPattern = "*.csv";
constexpr const char* kDataFileEnding = ".csv";
constexpr const char* kPreparing = "准备数据中....";
constexpr const char* kGenerating = "生成数据中....";
constexpr const char* kWriting = "写出数据中....";
constexpr const char* kMessageTitle = "提示";
constexpr const char* kFailed = "非常抱歉,导出失败!";
constexpr const char* kDone = "导出商品文件完成!\r\n数据文件保存到:";
constexpr const char* kSavedIncomplete = "数据文件保存到:";
constexpr const char* kPicturesMissing = " 张图片在图片文件夹中不存在, 没有复制; 导入后这些商品缺少图片";
constexpr const char* kUnsafePictureNames = " 张图片的名字含有 / \\ 或 .., 没有复制";
constexpr const char* kPricesKept = " 件商品的价格没有按设置改, 按存储的价格导出";
constexpr const char* kPictureMissingLine = "图片文件夹中没有: ";
constexpr const char* kUnsafePictureLine = "名字不安全, 没有复制: ";
constexpr const char* kProductsMissing = " 件商品已不存在, 未导出";
constexpr const char* kPriceRulesRefused = "价格规则有误, 没有导出, 请在参数设置中改正:\r\n";
constexpr const char* kListingRulesRefused = "发布规则有误, 没有导出, 请在参数设置中改正:\r\n";
constexpr const char* kNotExported = "没有导出:\r\n";
constexpr const char* kChecking = "发布前检查中....";
constexpr const char* kBannedWordBlocks = "」, 违禁词处理为禁止导出, 没有导出。";
constexpr const char* kReplaceQuestion = " 已存在。\r\n要替换它吗?";

// All of these are ASCII, so dropping them byte by byte cannot break a UTF-8 character of the
// group's name.
constexpr std::string_view kNameUnsafeCharacters = "\\/:*?\"<>|";
// The file's bytes are written out whenever this many have gathered.
constexpr std::size_t kBytesPerWrite = std::size_t{1} << 20;

void tell(Desktop& desktop, std::string text, const char* title, MessageIcon icon) {
  Message message;
  message.text = std::move(text);
  message.title = title;
  message.icon = icon;
  desktop.showMessage(message);
}

std::string folderOf(const std::string& path) {
  // A bare file name has no parent path; "." stands for the current directory then.
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// The options of one run: the panel's as they were checked at its start, and the record's.
PreparationOptions preparationOptions(const Settings& record, PanelOptions panel, std::shared_ptr<const BannedWordList> words) {
  return {std::move(panel), record.delLink, patternEngineFor(record.regExp, false), std::move(words)};
}

// Why the product may not be written while banned words block; empty when it may.
std::string bannedWordRefusal(const AssistantProduct& product, const PreparationOptions& options, const RunRules& rules) {
  // Without a list nothing can be refused; bannedWordsFor leaves it out when neither the check nor
  // the rules want it.
  if (!options.bannedWords || rules.listing.bannedWords != BannedWordMode::Block) return {};
  const std::string word = firstBannedWord(product.record, product.quotedDescription, *options.bannedWords);
  if (word.empty()) return {};
  return "商品“" + product.record[Slot::title] + "”含违禁词「" + word + kBannedWordBlocks;
}

}  // namespace

// The group "A/B:1" gives "AB1.csv"; a key made up of such characters alone leaves just ".csv".
std::string proposedExportFileName(const std::string& groupKey) {
  std::string name;
  for (char c : groupKey)
    if (kNameUnsafeCharacters.find(c) == std::string_view::npos) name += c;
  return name + kDataFileEnding;
}

// The name is lower-cased and every ".csv" in it removed before one is added: "/Data/Shop.CSV"
// becomes "/Data/shop.csv" and "a.csv.csv" becomes "a.csv". The folder keeps its case.
std::string exportTargetPath(const std::string& chosenPath) {
  const std::size_t nameStart = chosenPath.rfind('/') == std::string::npos ? 0 : chosenPath.rfind('/') + 1;
  const std::string name = replaceAll(asciiLower(std::string_view(chosenPath).substr(nameStart)), kDataFileEnding, "");
  return chosenPath.substr(0, nameStart) + name + kDataFileEnding;
}

std::string exportProgressText(std::size_t done, std::size_t total) {
  return progressLine(done, total, 0) + "\n" + kGenerating;
}

JobSlot::Face exportProgressFace(std::shared_ptr<BusyPanel> panel) {
  // A fast export must not flood the interface thread; the first count and the last step always show.
  return throttledFace([panel = std::move(panel)](const JobProgress& progress) {
    // The full count means that the products are handled and the file is being finished, so the
    // text changes from counting to writing.
    panel->showWithText(progress.done >= progress.total ? std::string(kWriting)
                                                         : exportProgressText(progress.done, progress.total));
  });
}

ExportResult writeExportFile(const std::vector<ProductRecord>& records, const ExportJob& job, const ProgressReport& report,
                             const StopCheck& stop) {
  // Records already in memory go through the same writer as stored ones.
  HeldRecordSource source(records);
  return writeExportFile(source, job, report, stop);
}

// Writes the data file and the picture folder beside it. The target is replaced only by the finish
// at the end, so a stop, a refusal or a failure leaves an existing file as it was.
ExportResult writeExportFile(ExportRecordSource& source, const ExportJob& job, const ProgressReport& report,
                             const StopCheck& stop) {
  const auto reportDone = [&](std::size_t done) {
    if (report) report({done, source.count(), 0});
  };
  std::size_t done = 0;
  if (source.count() > 0) reportDone(done);
  ExportResult result;
  const auto failed = [&result](FileFailure failure) {
    result.outcome = ExportOutcome::Failed;
    result.failure = std::move(failure);
    return result;
  };
  const std::string folder = pictureFolderBeside(job.targetPath);
  // A file named only ".csv" would make the folder it stands in, or the file itself, the picture folder.
  if (folder.empty() || folder.ends_with('/') || folder == job.targetPath) return failed({FileFailure::Action::Write, job.targetPath, EINVAL});
  removeAbandonedTemporaries(folderOf(job.targetPath), false);
  std::error_code ignored;
  // Asked before the folder is prepared, because afterwards it exists either way and dropCopies
  // could not tell whether this run made it.
  const bool folderWasThere = std::filesystem::exists(std::filesystem::symlink_status(folder, ignored));
  if (std::optional<FileFailure> failure = preparePictureFolder(folder)) return failed(std::move(*failure));
  PictureCopies copies;
  // What a failed run wrote goes again: a full disk is not left full of its pictures.
  const auto dropCopies = [&] {
    // The error is ignored so that a picture that cannot be removed does not hide the failure
    // being reported.
    for (const std::string& written : copies.written) std::filesystem::remove(written, ignored);
    if (!folderWasThere) std::filesystem::remove(folder, ignored);  // only when empty
  };
  const auto failedAfterCopies = [&](FileFailure failure) {
    dropCopies();
    return failed(std::move(failure));
  };

  // The lines go to a temporary file beside the target a piece at a time, so that the whole text
  // is never held in memory; a stop or a failure drops it, and only the commit puts it in place.
  FileReplacement file(job.targetPath, FileReplacement::Durability::OnDisk);
  std::string bytes = assistantFileBytes(assistantHeader(job.layout));
  // The buffer is emptied only after a line has carried it past the limit, so the extra quarter
  // usually spares a reallocation.
  bytes.reserve(kBytesPerWrite + kBytesPerWrite / 4);
  std::string line;
  // Filled at the first product, so an export that finds none does not ask for the quoting at all.
  std::optional<Quoting> quoting;
  const RunRules rules = readRunRules(job.options.panel);
  for (;;) {
    // Tested before each product, so a stop waits at most for the one in work.
    if (stop()) return {ExportOutcome::Stopped};
    const ProductRecord* read = source.next();
    // Null can mean the end or a stop within the source; the test after the loop tells them apart.
    if (!read) break;
    const ProductRecord& record = *read;
    if (!quoting) quoting = job.quoting();
    const AssistantProduct product = prepareProduct(record, job.options, rules, *quoting);
    // Tested before this product's line or pictures are added. One refused product refuses the
    // whole export, so the pictures of the products before it are removed too.
    if (std::string refusal = bannedWordRefusal(product, job.options, rules); !refusal.empty()) {
      dropCopies();
      result.outcome = ExportOutcome::Refused;
      result.refusal = std::move(refusal);
      return result;
    }
    // A price problem does not end the export: the product is written all the same and the problem
    // listed in the report.
    if (!product.priceProblem.empty()) result.priceProblems.push_back(record[Slot::title] + ": " + product.priceProblem);
    // The break goes in front of each product's line, so the file ends with the last product and
    // not with an empty line.
    line = "\r\n";
    appendAssistantLine(line, product, job.layout, *quoting);
    appendUtf8AsUtf16le(bytes, line);
    if (bytes.size() >= kBytesPerWrite) {
      (void)file.write(bytes);  // a failed write spoils the replacement, and the finish reports it
      bytes.clear();
    }
    // `copies` is shared by all products and gathers the written, missing and unsafe names of the
    // whole run. The picture list is that of the prepared record, the one the line was made from.
    if (std::optional<FileFailure> failure =
            copyPictureFiles(product.record[Slot::picture], job.pictureSourceFolder, folder, copies))
      return failedAfterCopies(std::move(*failure));
    // The last count is held back here: with three products the loop reports 1 and 2, and 3
    // follows below, where it announces the writing.
    if (++done < source.count()) reportDone(done);
  }
  // A source that stopped early looks like one that is finished; without this test a file with
  // part of the products would replace the target.
  if (source.stopped() || stop()) return {ExportOutcome::Stopped};

  reportDone(source.count());  // every product handled: the file is written out
  // The pictures reach the disk before the file that names them.
  if (std::optional<FileFailure> failure = syncPictureFolder(folder)) return failedAfterCopies(std::move(*failure));
  (void)file.write(bytes);
  if (std::optional<FileFailure> failure = file.finish()) return failedAfterCopies(std::move(*failure));
  // The lists are handed over once the file is in place, since an export that failed has no use
  // for them.
  result.missingPictures = std::move(copies.missing);
  result.unsafePictureNames = std::move(copies.unsafeNames);
  return result;
}

// A refusal is shown in its own words and a failure with its reason if there is one. A stopped
// export must not come here, as it would be told as failed; runExport returns before that.
ExportReport exportReport(const ExportResult& result, const std::string& targetPath,
                          const std::vector<std::string>& missingProducts) {
  if (result.outcome == ExportOutcome::Refused) return {result.refusal, {}, false};
  if (result.outcome != ExportOutcome::Written)
    return {std::string(kFailed) + (result.failure ? "\r\n" + describeFileFailure(*result.failure) : std::string()), {}, false};
  ExportReport report;
  std::string counts;
  // Each kind adds one counted sentence to the text and one line per item to the list: two missing
  // pictures give a single sentence beginning with 2 and two lines.
  const auto addItems = [&](const std::vector<std::string>& items, const char* sentence, const char* linePrefix) {
    if (items.empty()) return;
    counts += "\r\n\r\n" + std::to_string(items.size()) + sentence;
    for (const std::string& item : items) report.lines.push_back(linePrefix + item);
  };
  addItems(result.missingPictures, kPicturesMissing, kPictureMissingLine);
  addItems(result.unsafePictureNames, kUnsafePictureNames, kUnsafePictureLine);
  // Missing products are counted without lines, which is why `complete` has to ask for them
  // separately.
  if (!missingProducts.empty()) counts += "\r\n\r\n" + std::to_string(missingProducts.size()) + kProductsMissing;
  addItems(result.priceProblems, kPricesKept, "");
  // Only a file whose every named picture is in place and every price as asked is done.
  report.complete = report.lines.empty() && missingProducts.empty();
  report.text = (report.lines.empty() ? kDone : kSavedIncomplete) + targetPath + counts;
  return report;
}

namespace {

// Asks for the data file until the user cancels or accepts the file that will really be written:
// the name is lower-cased after the dialog, so the dialog's own question would be about another
// file.
std::optional<std::string> chooseTarget(Desktop& desktop, SaveFileRequest dialog) {
  dialog.confirmOverwrite = false;
  for (;;) {
    const std::optional<std::string> chosen = desktop.chooseSaveFile(dialog);
    if (!chosen) return std::nullopt;
    // Choosing "Shop.csv" writes "shop.csv", so the question below names the file that would be
    // lost.
    std::string target = exportTargetPath(*chosen);
    std::error_code error;
    // The link itself is looked at, so a link whose target is gone still counts as an existing
    // file.
    if (!std::filesystem::exists(std::filesystem::symlink_status(target, error))) return target;
    Message question;
    question.text = target + kReplaceQuestion;
    question.title = kDialogTitle;
    question.icon = MessageIcon::Warning;
    question.buttons = MessageButtons::YesNo;
    question.defaultAnswer = MessageAnswer::No;
    if (desktop.showMessage(question) == MessageAnswer::Yes) return target;
    // After a no the dialog opens again in the chosen folder with the name as it was typed, not as
    // it was lower-cased.
    dialog.folder = folderOf(*chosen);
    dialog.fileName = std::filesystem::path(*chosen).filename().string();
  }
}

}  // namespace

// Price rules come first and one refusal is returned at a time, so a listing rule's problem shows
// once the prices are in order.
std::optional<std::string> exportRulesRefusal(const PanelOptions& panel) {
  if (const std::string refusal = priceRulesRefusal(panel); !refusal.empty()) return kPriceRulesRefused + refusal;
  if (const std::string problem = parseListingRules(panel).problem; !problem.empty()) return kListingRulesRefused + problem;
  return std::nullopt;
}

BannedWordFile bannedWordsFor(const ListingOptions& listing, const std::string& runDirectory) {
  // The check wants the words even when the mode is off. The problem text of the rules is passed
  // over here, as runExport and runListingCheck have refused faulty rules before.
  const bool wanted = listing.checkBeforeExport || parseListingRules(listing).rules.bannedWords != BannedWordMode::Off;
  // Neither list nor failure: callers test `failure`, so an unwanted list does not count as an
  // error.
  if (!wanted) return {};
  return readBannedWordFile(runDirectory);
}

ListingCheck checkCheckedProducts(const ExportContext& context, const ExportRecords& read, PreparationOptions options,
                                  const StopCheck& stop, const ProgressReport& report) {
  ListingCheckJob job{std::move(options),
                      context.paths.groupPictureFolder(context.currentGroupKey.get())};
  return checkListings(read.records, read.numbers, job, stop, report);
}

namespace {

// Reads the products and shows their check; true when the seller chose to export them.
bool checkedBeforeExport(const ExportContext& context, const std::vector<std::string>& numbers,
                         const PreparationOptions& options, std::optional<ExportRecords>& read, const StopCheck& stop) {
  // `context.listingReport` must not be null here; runExport tests it before the call. The records
  // stay in `read`, so that the export writes exactly what was checked.
  context.busyPanel.showWithText(kChecking);
  read = readExportRecords(context.store, numbers, stop);
  const ListingCheck check = read ? checkCheckedProducts(context, *read, options, stop) : ListingCheck{};
  context.busyPanel.hideWithText(kBusyPanelRestingText);
  // A stopped reading or check shows no report and counts as a no.
  if (!read || check.stopped) return false;
  // The seller's yes is not enough by itself: with a blocking finding the export does not go on.
  return context.listingReport->showListingReport(check, true) == ListingReportChoice::ExportAnyway && check.blocking == 0;
}

}  // namespace

JobSlot::Face listingCheckProgressFace(std::shared_ptr<BusyPanel> panel) {
  return throttledFace([panel = std::move(panel)](const JobProgress& progress) {
    panel->showWithText(progressLine(progress.done, progress.total, 0) + "\n" + kChecking);
  });
}

// Checks the checked products without exporting them. Selection, rules and word list are tested
// first, so the busy panel appears only when there is something to read.
void runListingCheck(const ExportContext& context, const StopCheck& stop, const ProgressReport& report) {
  const CheckedRows checked = context.list.checkedRows(true);
  if (checked.numbers.empty()) return tell(context.desktop, kNothingCheckedToCheck, kMakerMessageTitle, MessageIcon::Warning);
  const PanelOptions panel = context.settings.panelOptions();
  if (const std::optional<std::string> refusal = exportRulesRefusal(panel))
    return tell(context.desktop, *refusal, kMessageTitle, MessageIcon::Warning);
  // A copy, so the switch set on it affects the word list alone and `options` below still carry
  // the panel as it was read.
  ListingOptions listing = panel;
  listing.checkBeforeExport = true;  // the word list is wanted whatever the mode
  const BannedWordFile words = bannedWordsFor(listing, context.paths.runDirectory);
  if (!words.failure.empty()) return tell(context.desktop, words.failure, kMessageTitle, MessageIcon::Warning);
  context.busyPanel.showWithText(kChecking);
  const std::optional<ExportRecords> read = readExportRecords(context.store, checked.numbers, stop);
  const PreparationOptions options = preparationOptions(*context.settings.record(), panel, words.list);
  const ListingCheck check = read ? checkCheckedProducts(context, *read, options, stop, report) : ListingCheck{};
  context.busyPanel.hideWithText(kBusyPanelRestingText);
  // The seller's answer is dropped, since no export follows this report.
  if (read && !check.stopped && context.listingReport) (void)context.listingReport->showListingReport(check, false);
}

void runExport(const ExportContext& context, const StopCheck& stop, const ProgressReport& progress) {
  // Gives the button its caption back on each way out, except when the run was stopped.
  const auto finish = [&] {
    if (!stop()) context.button.setCaption(kExportCaption);
  };
  const CheckedRows checked = context.list.checkedRows(true);
  if (checked.numbers.empty()) {
    tell(context.desktop, kNothingChecked, kMakerMessageTitle, MessageIcon::Warning);
    return finish();
  }

  const PanelOptions panel = context.settings.panelOptions();
  if (const std::optional<std::string> refusal = exportRulesRefusal(panel)) {
    tell(context.desktop, *refusal, kMessageTitle, MessageIcon::Warning);
    return finish();
  }
  const BannedWordFile words = bannedWordsFor(panel, context.paths.runDirectory);
  if (!words.failure.empty()) {
    tell(context.desktop, kNotExported + words.failure, kMessageTitle, MessageIcon::Warning);
    return finish();
  }
  // Held to the end of the run, so the options and the job read the same record even if the
  // settings change meanwhile.
  const std::shared_ptr<const Settings> record = context.settings.record();
  const PreparationOptions options = preparationOptions(*record, panel, words.list);
  std::optional<ExportRecords> read;
  // Without a report window the check is skipped, and `read` stays empty as it does when no check
  // is asked for.
  if (panel.checkBeforeExport && context.listingReport && !checkedBeforeExport(context, checked.numbers, options, read, stop))
    return finish();

  // The checked rows belong to the group shown now; its pictures are the ones to copy.
  const std::string groupKey = context.currentGroupKey.get();
  SaveFileRequest dialog;
  dialog.title = kDialogTitle;
  dialog.filterName = kDialogFilterName;
  dialog.filterPattern = kDialogFilterPattern;
  dialog.defaultExtension = kDataFileEnding;
  dialog.folder = context.paths.runDirectory;
  dialog.fileName = proposedExportFileName(groupKey);
  // Asked after the check, so a seller who turns back there is not asked for a file first.
  const std::optional<std::string> target = chooseTarget(context.desktop, dialog);
  if (!target) return finish();

  context.busyPanel.showWithText(kPreparing);
  const auto hide = [&] { context.busyPanel.hideWithText(kBusyPanelRestingText); };
  // Records the check read are written as they are; otherwise each product is read at its turn.
  std::unique_ptr<ExportRecordSource> source;
  if (read)
    source = std::make_unique<HeldRecordSource>(read->records, read->missing);
  else
    source = std::make_unique<StoredRecordSource>(context.store, checked.numbers, stop);

  // The job refers to the context's endpoints and relocation, which outlive it because it is used
  // within this call.
  const ExportJob job = composeExportJob(*target, groupKey, options,
                                         {context.paths, *record, context.endpoints, context.relocation, context.fetch});
  const ExportResult result = writeExportFile(*source, job, progress, stop);
  if (result.outcome == ExportOutcome::Stopped) return hide();
  // The source is asked for missing products after the writing, since one that reads each product
  // at its turn learns of them on the way.
  const ExportReport report = exportReport(result, *target, source->missing());
  const bool written = result.outcome == ExportOutcome::Written;
  // The warning icon marks a file that was written but lacks something; a refusal or a failure
  // comes with the information icon.
  context.desktop.showReport({.title = kMessageTitle,
                              .counts = report.text,
                              .lines = report.lines,
                              .icon = !written || report.complete ? MessageIcon::Information : MessageIcon::Warning});
  hide();
  finish();
}

}  // namespace qm
