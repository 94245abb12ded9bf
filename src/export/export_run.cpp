#include "export/export_run.h"

#include <utility>

#include "base/app_paths.h"
#include "base/replace_file.h"
#include "export/picture_folder.h"
#include "product/product_store.h"
#include "productlist/product_list.h"
#include "settings/settings_state.h"
#include "textutil/encoding.h"
#include "textutil/text_cleanup.h"

namespace qm {
namespace {

constexpr const char* kNothingChecked = "未选择到欲导出的商品，请在要导出的商品前面打上勾！";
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

PreparationOptions optionsNow(const SettingsState& settings) {
  const auto record = settings.record();
  return {settings.panelOptions(), record->delLink, patternEngineFor(record->regExp, false)};
}

}  // namespace

std::string proposedExportFileName(const std::string& groupKey) {
  std::string name;
  for (char c : groupKey)
    if (kNameUnsafeCharacters.find(c) == std::string_view::npos) name += c;
  return name + kDataFileEnding;
}

std::string exportTargetPath(const std::string& chosenPath) {
  const std::size_t nameStart = chosenPath.rfind('/') == std::string::npos ? 0 : chosenPath.rfind('/') + 1;
  const std::string name = replaceAll(asciiLower(std::string_view(chosenPath).substr(nameStart)), kDataFileEnding, "");
  return chosenPath.substr(0, nameStart) + name + kDataFileEnding;
}

ExportOutcome writeExportFile(const std::vector<ProductRecord>& records, const ExportJob& job, BusyPanel& busyPanel,
                              const StopCheck& stop) {
  busyPanel.showWithText(kGenerating);
  const std::string folder = pictureFolderFor(job.targetPath);
  // A file named only ".csv" would make the folder it stands in the picture folder.
  if (folder.empty() || folder.ends_with('/')) return ExportOutcome::Failed;
  preparePictureFolder(folder);

  // The lines go to a temporary file beside the target a piece at a time, so that the whole text
  // is never held in memory; a stop or a failure drops it, and only the commit puts it in place.
  FileReplacement file(job.targetPath, FileReplacement::Durability::OnDisk);
  std::string bytes = assistantFileBytes(assistantHeader(job.layout));
  bytes.reserve(kBytesPerWrite + kBytesPerWrite / 4);
  std::string line;
  std::optional<Quoting> quoting;
  for (const ProductRecord& record : records) {
    if (stop()) return ExportOutcome::Stopped;
    if (!quoting) quoting = job.quoting();
    const AssistantProduct product = prepareProduct(record, job.options(), *quoting);
    line = "\r\n";
    appendAssistantLine(line, product, job.layout, *quoting);
    appendUtf8AsUtf16le(bytes, line);
    if (bytes.size() >= kBytesPerWrite) {
      (void)file.write(bytes);  // a failed write spoils the replacement, and the commit reports it
      bytes.clear();
    }
    copyPictureFiles(product.record[Slot::picture], job.pictureSourceFolder, folder);
  }
  if (stop()) return ExportOutcome::Stopped;

  busyPanel.showWithText(kWriting);
  (void)file.write(bytes);
  return file.commit().empty() ? ExportOutcome::Written : ExportOutcome::Failed;
}

void runExport(const ExportContext& context, const StopCheck& stop) {
  const auto finish = [&] {
    if (!stop()) context.button.setCaption(kExportCaption);
  };
  const CheckedRows checked = context.list.checkedRows(true);
  if (checked.numbers.empty()) {
    tell(context.desktop, kNothingChecked, kMakerMessageTitle, MessageIcon::Warning);
    return finish();
  }

  // The checked rows belong to the group shown now; its pictures are the ones to copy.
  const std::string groupKey = context.currentGroupKey.get();
  SaveFileRequest dialog;
  dialog.title = kDialogTitle;
  dialog.filterName = kDialogFilterName;
  dialog.filterPattern = kDialogFilterPattern;
  dialog.defaultExtension = kDataFileEnding;
  dialog.folder = context.paths.runDirectory;
  dialog.fileName = proposedExportFileName(groupKey);
  const std::optional<std::string> chosen = context.desktop.chooseSaveFile(dialog);
  if (!chosen) return finish();
  const std::string target = exportTargetPath(*chosen);

  context.busyPanel.showWithText(kPreparing);
  const auto hide = [&] { context.busyPanel.hideWithText(kBusyPanelRestingText); };
  const std::optional<std::vector<ProductRecord>> records = readExportRecords(context.store, checked.numbers, stop);
  if (!records) return hide();

  ExportJob job;
  job.targetPath = target;
  job.pictureSourceFolder = context.paths.imagesDirectory + groupKey + "/";
  job.layout = context.settings.record()->outTb5 ? AssistantLayout::Layout5 : AssistantLayout::Older;
  job.options = [&settings = context.settings] { return optionsNow(settings); };
  job.quoting = [&context] { return context.relocation.quoting(context.endpoints, context.fetch); };
  switch (writeExportFile(*records, job, context.busyPanel, stop)) {
    case ExportOutcome::Stopped:
      return hide();
    case ExportOutcome::Failed:
      tell(context.desktop, kFailed, kMessageTitle, MessageIcon::Information);
      break;
    case ExportOutcome::Written:
      tell(context.desktop, kDone + target, kMessageTitle, MessageIcon::Information);
      break;
  }
  hide();
  finish();
}

}  // namespace qm
