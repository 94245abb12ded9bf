#pragma once
// The export: the checked products read back from the database, prepared by the export options
// and written as the assistant's data file, with their pictures copied into the folder beside it.
// It runs on the export worker; the save dialog and the messages go through the desktop seam.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/busy_panel.h"
#include "base/job_slot.h"
#include "base/file_failure.h"
#include "base/desktop.h"
#include "base/shared_text.h"
#include "base/caption_button.h"
#include "base/stop_check.h"
#include "package/assistant_csv.h"
#include "export/banned_word_file.h"
#include "export/export_job.h"
#include "export/listing_check.h"
#include "export/listing_report_view.h"
#include "export/record_preparation.h"
#include "product/record_reading.h"
#include "export/relocation_address.h"
#include "product/product_record.h"

namespace qm {

class ProductList;
class ProductStore;
class SettingsState;
struct AppPaths;
struct Endpoints;

inline constexpr const char* kExportCaption = "导出商品文件";
inline constexpr const char* kStopExportCaption = "停止导出";

// The start/stop button (按钮3), whose caption is the run's only state.
using ExportButton = CaptionButton;

// The save dialog's proposed file name: the group key without the characters a file name cannot
// hold, followed by ".csv".
std::string proposedExportFileName(const std::string& groupKey);
// The path written to: the chosen file name lower-cased with every ".csv" removed and ".csv"
// appended; its folders stay exactly as chosen.
std::string exportTargetPath(const std::string& chosenPath);

enum class ExportOutcome { Written, Failed, Stopped, Refused };

// What one data file's writing came to.
struct ExportResult {
  ExportOutcome outcome = ExportOutcome::Written;
  std::optional<FileFailure> failure;         // why, when Failed
  std::string refusal;                        // why, when Refused: a product holds a banned word
  std::vector<std::string> missingPictures;   // named in the file, but with no stored picture to copy
  std::vector<std::string> unsafePictureNames;  // names that would leave the folder: not copied
  std::vector<std::string> priceProblems;       // "title: why" for prices left as stored
};

// The busy panel's text while the file is made: the products done of all, then the step.
std::string exportProgressText(std::size_t done, std::size_t total);
// The busy panel's face of an export's counts: the text above at most ten times a second, the
// first at once, then "写出数据中...." once every product is handled.
JobSlot::Face exportProgressFace(std::shared_ptr<BusyPanel> panel);

// Creates the picture folder, prepares each record, appends its line and copies its pictures,
// then writes the file through a temporary file beside it. The counts go to `report`: after each
// product, and done of all once the file is being written out. A stop or a failure leaves any earlier file of that name as it was; a picture that
// cannot be copied or a folder that cannot be made is a failure, and a failure removes the
// pictures (and the folder) this run made. While the listing rules block banned words, a product
// holding one refuses the whole file.
// The products come from `source` one at a time, so that only the one being written is held.
ExportResult writeExportFile(ExportRecordSource& source, const ExportJob& job, const ProgressReport& report,
                             const StopCheck& stop);
// The same over records already read.
ExportResult writeExportFile(const std::vector<ProductRecord>& records, const ExportJob& job, const ProgressReport& report,
                             const StopCheck& stop);

// The message of an export that ended, as the window shows it and the command line prints it:
// the outcome and its counts, then one line for each picture not copied and each price left as
// stored.
struct ExportReport {
  std::string text;
  std::vector<std::string> lines;
  bool complete = false;  // every product asked for and every picture it names is in place
};
ExportReport exportReport(const ExportResult& result, const std::string& targetPath,
                          const std::vector<std::string>& missingProducts);

// What the window's export reads and drives.
struct ExportContext {
  ProductList& list;
  ProductStore& store;
  const SharedText& currentGroupKey;
  const AppPaths& paths;
  const SettingsState& settings;
  const Endpoints& endpoints;
  RelocationAddress& relocation;
  Desktop& desktop;
  BusyPanel& busyPanel;
  ExportButton& button;
  TextFetcher fetch;  // the directory service's answer
  // Shows the check before the export when the settings ask for one; none: no check.
  ListingReportView* listingReport = nullptr;
};

// Why the export options cannot be applied (the price rules, then the listing rules), in the
// words the export tells; nothing when they can.
std::optional<std::string> exportRulesRefusal(const PanelOptions& panel);

// The run directory's word list when the listing options need it (a check before the export or a
// banned-word mode); an empty result when they do not.
BannedWordFile bannedWordsFor(const ListingOptions& listing, const std::string& runDirectory);

// The check of products read for the export, with the options the run read at its start.
ListingCheck checkCheckedProducts(const ExportContext& context, const ExportRecords& read, PreparationOptions options,
                                  const StopCheck& stop, const ProgressReport& report = {});

// The export routine, from the checked rows to the closing message. When the settings ask for
// a check first, the products are read and checked before the save dialog, and the export goes
// on only when nothing blocks and the seller chose to export anyway.
// Its counts go to `progress` (the run's face shows them).
void runExport(const ExportContext& context, const StopCheck& stop, const ProgressReport& progress);

// 发布前检查: the checked products checked as the export would write them, the report shown with
// no offer to export, the busy panel up while it runs and its counts going to `report`. A stop
// ends it before the report.
void runListingCheck(const ExportContext& context, const StopCheck& stop, const ProgressReport& report);
// The busy panel's face of the check's counts: "已完成 N / M" and "发布前检查中....", at most ten
// times a second and once all are checked.
JobSlot::Face listingCheckProgressFace(std::shared_ptr<BusyPanel> panel);

}  // namespace qm
