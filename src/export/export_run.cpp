#include "export/export_run.h"

#include <array>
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

// Where each slot the export reads stands in a row of 商品数据. 宝贝链接 and 分类 are not read.
constexpr std::array<std::pair<std::size_t, Slot>, 22> kReadBack = {{
    {1, Slot::title},           {2, Slot::cid},          {3, Slot::stuff_status},   {4, Slot::location_city},
    {5, Slot::location_state},  {6, Slot::outer_id},     {7, Slot::price},          {8, Slot::auction_increment},
    {9, Slot::num},             {10, Slot::freight_payer}, {11, Slot::post_fee},    {12, Slot::express_fee},
    {13, Slot::ems_fee},        {14, Slot::desc},        {15, Slot::picture},       {16, Slot::props},
    {17, Slot::input_text},     {20, Slot::skus},        {21, Slot::property_alias}, {22, Slot::food_security},
    {23, Slot::wireless_desc},  {24, Slot::sell_point},
}};

SqlValue numberValue(const std::string& number) {
  if (number.empty() || number.size() > 18) return number;
  for (char c : number)
    if (c < '0' || c > '9') return number;
  return static_cast<std::int64_t>(std::stoll(number));
}

void tell(Desktop& desktop, std::string text, const char* title, MessageIcon icon) {
  Message message;
  message.text = std::move(text);
  message.title = title;
  message.icon = icon;
  desktop.showMessage(message);
}

// About how many bytes of text the records' lines take.
std::size_t expectedTextSize(const std::vector<ProductRecord>& records) {
  constexpr std::size_t kFixedFieldsBytes = 512;
  std::size_t size = 0;
  for (const ProductRecord& record : records)
    size += kFixedFieldsBytes + record[Slot::desc].size() + record[Slot::wireless_desc].size() + record[Slot::title].size();
  return size;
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

ProductRecord readExportRecord(ProductStore& store, const std::string& number) {
  ProductRecord record;
  ProductCursor cursor = store.query("SELECT * FROM \"商品数据\" WHERE \"编号\"=?", {numberValue(number)});
  for (; !cursor.atEnd(); cursor.next()) {
    for (const auto& [ordinal, slot] : kReadBack) record[slot] = cursor.field(ordinal);
    record.fillDefaults();
  }
  return record;
}

std::optional<std::vector<ProductRecord>> readExportRecords(ProductStore& store, const std::vector<std::string>& numbers,
                                                            const StopCheck& stop) {
  std::vector<ProductRecord> records;
  records.reserve(numbers.size());
  for (const std::string& number : numbers) {
    if (stop()) return std::nullopt;
    records.push_back(readExportRecord(store, number));
  }
  return records;
}

ExportOutcome writeExportFile(const std::vector<ProductRecord>& records, const ExportJob& job, BusyPanel& busyPanel,
                              const StopCheck& stop) {
  busyPanel.showWithText(kGenerating);
  const std::string folder = pictureFolderFor(job.targetPath);
  // A file named only ".csv" would make the folder it stands in the picture folder.
  if (folder.empty() || folder.ends_with('/')) return ExportOutcome::Failed;
  preparePictureFolder(folder);

  // The file's bytes grow line by line, so that the whole text is never held twice.
  std::string bytes = assistantFileBytes(assistantHeader(job.layout));
  bytes.reserve(bytes.size() + 2 * expectedTextSize(records));
  std::string line;
  std::optional<Quoting> quoting;
  for (const ProductRecord& record : records) {
    if (stop()) return ExportOutcome::Stopped;
    if (!quoting) quoting = job.quoting();
    const AssistantProduct product = prepareProduct(record, job.options(), *quoting);
    line = "\r\n";
    appendAssistantLine(line, product, job.layout, *quoting);
    appendUtf8AsUtf16le(bytes, line);
    copyPictureFiles(product.record[Slot::picture], job.pictureSourceFolder, folder);
  }
  if (stop()) return ExportOutcome::Stopped;

  busyPanel.showWithText(kWriting);
  return replaceFile(job.targetPath, bytes).empty() ? ExportOutcome::Written : ExportOutcome::Failed;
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
