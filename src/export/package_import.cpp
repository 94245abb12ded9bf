/*
 * Imports the products of a data file into one group of the store and words the outcome for the
 * user. importPackage decodes the file and hands its lines one by one to PackageImport, which
 * turns away faulty and duplicate lines, copies the pictures of the rest and queues those
 * products. Each queue is stored in one transaction, and that step can still turn a line already
 * marked Stored into Failed, so the summary is final only after the last queue is stored. The text
 * functions at the end read that summary, and a problem with the whole file takes the place of the
 * line reports.
 */
#include "export/package_import.h"

#include <filesystem>
#include <optional>
#include <unordered_set>
#include <utility>

#include "acquisition/product_saving.h"
#include "base/file_failure.h"
#include "base/read_file.h"
#include "export/assistant_file_reading.h"
#include "export/package_product.h"
#include "export/picture_folder.h"
#include "product/product_table.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

constexpr std::string_view kDataFileEnding = ".csv";
// Reports of long lists name this many products and count the rest.
constexpr std::size_t kReportedLines = 50;

// What tells two products of a group apart: the item number when there is one, else the title
// and the picture list together.
std::string identityOf(const std::string& itemId, const std::string& title, const std::string& picture) {
  // The prefixes keep the two kinds apart: number 5 gives "id", the separator and "5", which no
  // title can equal because title keys begin with "tp".
  if (!itemId.empty()) return "id\x1f" + itemId;
  return "tp\x1f" + title + '\x1f' + picture;
}

// Every identity the group's stored products have: by number and by title and pictures.
std::unordered_set<std::string> identitiesIn(ProductStore& store, const std::string& groupKey) {
  // The loop below reads the fields by position, so the column order here must stay number, title,
  // picture.
  static const std::string sql = "SELECT " + quotedColumn(columnOf(Slot::item_id)) + "," +
                                 quotedColumn(columnOf(Slot::title)) + "," + quotedColumn(columnOf(Slot::picture)) +
                                 " FROM \"" + kProductTable + "\" WHERE " + quotedColumn(kGroupColumn) + "=?";
  std::unordered_set<std::string> identities;
  for (ProductCursor cursor = store.query(sql, {groupKey}); !cursor.atEnd(); cursor.next()) {
    const std::string itemId = cursor.field(0);
    // Without this test a product lacking a number would add the key of an empty title with no
    // pictures.
    if (!itemId.empty()) identities.insert(identityOf(itemId, {}, {}));
    // The empty number forces the title form even for a numbered product, so a package line
    // without a number still matches it.
    identities.insert(identityOf({}, cursor.field(1), cursor.field(2)));
  }
  return identities;
}

// A product line waiting for its transaction.
struct Pending {
  // An index, not a pointer, because summary.lines may move its elements as it grows.
  std::size_t report = 0;  // its line in the summary
  ProductRecord record;
  std::string identity;
};

// Carries the state of one import. The destructor stores nothing, so storePending must follow the
// last take. The store, the log and the job are held by reference and must outlive the object.
class PackageImport {
 public:
  PackageImport(ProductStore& store, ErrorLog& log, const ImportJob& job)
      : store_(store), log_(log), job_(job), sourceFolder_(packagePictureFolder(job.packageFile)),
        known_(identitiesIn(store, job.groupKey)) {}

  // Takes one line: a fault, a duplicate or a product whose pictures are now in the group's folder.
  void take(AssistantLine&& line) {
    ImportedLine report;
    report.lineNumber = line.lineNumber;
    // The header must be filled by now, since the line's fields are read against it.
    LineProduct product = productFromLine(header, std::move(line));
    report.title = product.record[Slot::title];
    if (!product.made) return add(std::move(report), ImportFate::Skipped, std::move(product.problem));
    ProductRecord& record = product.record;
    std::string identity = identityOf(record[Slot::item_id], record[Slot::title], record[Slot::picture]);
    // The insert both tests and claims the identity, so a repeat inside the package counts as a
    // duplicate just like a product stored earlier.
    if (!known_.insert(identity).second) return add(std::move(report), ImportFate::Duplicate, {});
    if (std::optional<FileFailure> failure = copyPictures(record[Slot::picture], report.missingPictures)) {
      // The claim is given back, so that a later line with the same product is tried again.
      known_.erase(identity);
      return add(std::move(report), ImportFate::Failed, "图片无法复制: " + describeFileFailure(*failure));
    }
    add(std::move(report), ImportFate::Stored, {});
    // The report was just appended, so its index is size minus one: 0 for the first line. Its fate
    // Stored is provisional until the transaction commits.
    pending_.push_back({summary.lines.size() - 1, std::move(record), std::move(identity)});
    if (pending_.size() >= kProductsPerTransaction) storePending();
  }

  // Stores the products taken since the last transaction, in one transaction after their
  // pictures have reached the disk.
  void storePending() {
    if (pending_.empty()) return;
    std::string failure;
    // Syncing comes before the transaction, so that no committed product names pictures still only
    // in memory. If it fails, no transaction is begun and the whole queue fails.
    if (picturesCopied_)
      if (std::optional<FileFailure> unsynced = syncPictureFolder(job_.groupPictureFolder))
        failure = "图片无法写入磁盘: " + describeFileFailure(*unsynced);
    if (failure.empty()) {
      ProductStore::Transaction transaction = store_.begin();
      // A product that cannot be stored is marked failed on its own; the loop goes on and the
      // others are still committed.
      for (Pending& product : pending_)
        if (SaveResult saved = storeProductWithin(transaction, log_, product.record, job_.groupKey); !saved)
          fail(product, "保存失败:" + saved.failure);
      failure = transaction.commit();
      if (!failure.empty()) {
        log_.append("导入的商品未能保存:\r\n" + failure);
        failure = "保存失败:" + failure;
      }
    }
    // A failed sync or commit concerns the whole queue. Lines that are no longer Stored keep their
    // own, more exact reason.
    if (!failure.empty())
      for (Pending& product : pending_)
        if (summary.lines[product.report].fate == ImportFate::Stored) fail(product, failure);
    pending_.clear();
  }

  AssistantHeader header;
  ImportSummary summary;

 private:
  void add(ImportedLine report, ImportFate fate, std::string reason) {
    report.fate = fate;
    report.reason = std::move(reason);
    summary.lines.push_back(std::move(report));
  }

  // Corrects a line already reported as Stored and frees its identity for later lines of the
  // package.
  void fail(const Pending& product, const std::string& reason) {
    ImportedLine& report = summary.lines[product.report];
    report.fate = ImportFate::Failed;
    report.reason = reason;
    known_.erase(product.identity);
  }

  std::optional<FileFailure> copyPictures(const std::string& picture, std::vector<std::string>& missing) {
    if (picture.empty()) return std::nullopt;
    // The folder is made only once a product has pictures. The flag is set on success alone, so
    // after a failure the next such product tries again.
    if (!folderMade_) {
      std::error_code error;
      std::filesystem::create_directories(job_.groupPictureFolder, error);
      if (error) return FileFailure{FileFailure::Action::MakeFolder, job_.groupPictureFolder, error.value()};
      folderMade_ = true;
    }
    // Set before copying, because a copy that fails midway may already have left files that need
    // syncing.
    picturesCopied_ = true;
    return copyPictureFiles(picture, sourceFolder_, job_.groupPictureFolder, missing);
  }

  ProductStore& store_;
  ErrorLog& log_;
  const ImportJob& job_;
  const std::string sourceFolder_;
  std::unordered_set<std::string> known_;
  std::vector<Pending> pending_;
  bool folderMade_ = false;
  bool picturesCopied_ = false;
};

// The texts for Failed and Skipped end in a colon because importLineText appends the reason to
// them.
const char* fateText(ImportFate fate) {
  switch (fate) {
    case ImportFate::Stored: return "已导入";
    case ImportFate::Duplicate: return "重复跳过:当前分组中已有这件商品";
    case ImportFate::Failed: return "导入失败:";
    case ImportFate::Skipped: return "跳过:";
  }
  return "";
}

}  // namespace

// Counted afresh from the lines at each call, so fates changed by a failed transaction are
// reflected without separate counters to keep in step.
RunCounts ImportSummary::counts() const {
  RunCounts counts;
  for (const ImportedLine& line : lines) {
    switch (line.fate) {
      case ImportFate::Stored: ++counts.succeeded; break;
      case ImportFate::Duplicate: ++counts.duplicates; break;
      case ImportFate::Failed: ++counts.failed; break;
      case ImportFate::Skipped: ++counts.skippedLines; break;
    }
  }
  return counts;
}

std::size_t ImportSummary::missingPictureCount() const {
  std::size_t count = 0;
  for (const ImportedLine& line : lines) count += line.missingPictures.size();
  return count;
}

bool ImportSummary::allWell() const {
  return fileProblem.empty() && !stopped && counts().allWell() && missingPictureCount() == 0;
}

// Gives "/a/items" for "/a/items.CSV", as the ending is compared without regard to case. Another
// extension is dropped too: "items.txt" gives "items".
std::string packagePictureFolder(const std::string& packageFile) {
  const std::string_view path(packageFile);
  if (path.size() > kDataFileEnding.size() &&
      equalsIgnoringAsciiCase(path.substr(path.size() - kDataFileEnding.size()), kDataFileEnding))
    return std::string(path.substr(0, path.size() - kDataFileEnding.size()));
  return std::filesystem::path(packageFile).replace_extension().string();
}

ImportSummary importPackage(ProductStore& store, ErrorLog& log, const ImportJob& job, const StopCheck& stop,
                            const ImportProgress& progress) {
  ImportSummary summary;
  const std::optional<std::string> bytes = readWholeFile(job.packageFile);
  if (!bytes) {
    summary.fileProblem = "无法读取文件 " + job.packageFile;
    return summary;
  }
  std::string problem;
  const std::optional<std::string> text = assistantFileText(*bytes, &problem);
  if (!text) {
    summary.fileProblem = problem + ": " + job.packageFile;
    return summary;
  }
  // The lines are counted first, so that the progress can show the total.
  std::size_t totalLines = 0;
  // This extra pass runs only when someone watches the progress. Its header problem is ignored
  // because the real pass below meets the same one and reports it.
  if (progress) {
    AssistantHeader counting;
    (void)readAssistantFile(*text, counting, [&](AssistantLine&&) {
      ++totalLines;
      return !(stop && stop());
    });
  }
  PackageImport import(store, log, job);
  bool stopped = false;
  const std::optional<std::string> headerProblem = readAssistantFile(*text, import.header, [&](AssistantLine&& line) {
    // Asked before the line is taken, so a line is either handled whole or left out of the
    // summary.
    if (stop && stop()) {
      stopped = true;
      return false;
    }
    import.take(std::move(line));
    // The summary shown here may still list products as Stored that wait for their transaction.
    if (progress) progress(import.summary, totalLines);
    return true;
  });
  if (headerProblem) {
    summary.fileProblem = *headerProblem + ": " + job.packageFile;
    return summary;
  }
  import.storePending();
  // Moved out only after the last, usually partial, queue is stored, since that can change fates.
  // A stopped run passes here too and keeps what it had taken.
  summary = std::move(import.summary);
  summary.stopped = stopped;
  return summary;
}

std::string importLineText(const ImportedLine& line) {
  std::string text = "第 " + std::to_string(line.lineNumber) + " 行";
  if (!line.title.empty()) text += " " + line.title;
  text += ": ";
  text += fateText(line.fate);
  if (line.fate == ImportFate::Failed || line.fate == ImportFate::Skipped) text += line.reason;
  if (!line.missingPictures.empty()) {
    text += ", 数据包中缺少 " + std::to_string(line.missingPictures.size()) + " 张图片, 已导入但没有这些图片:";
    for (const std::string& name : line.missingPictures) text += " " + name;
  }
  return text;
}

std::string importHeadline(const ImportSummary& summary) {
  if (!summary.fileProblem.empty()) return "没有导入任何商品: " + summary.fileProblem;
  std::string text = "导入" + std::string(summary.stopped ? "已停止" : "完成") + ": " + countsLine(summary.counts());
  if (summary.stopped) text += "\r\n停止前已导入的商品都已完整保存, 其余没有导入";
  if (const std::size_t missing = summary.missingPictureCount())
    text += "\r\n缺少图片 " + std::to_string(missing) + " 张 (商品已导入)";
  return text;
}

// Stored lines with all their pictures are left out, so the report holds just what the user may
// want to look into.
std::vector<std::string> importReportLines(const ImportSummary& summary) {
  std::vector<std::string> lines;
  for (const ImportedLine& line : summary.lines)
    if (line.fate != ImportFate::Stored || !line.missingPictures.empty()) lines.push_back(importLineText(line));
  return lines;
}

std::string importSummaryText(const ImportSummary& summary) {
  std::string text = importHeadline(summary);
  if (!summary.fileProblem.empty()) return text;
  const std::vector<std::string> lines = importReportLines(summary);
  // With 53 report lines, 50 are written out and the closing note counts the other 3.
  for (std::size_t i = 0; i < lines.size() && i < kReportedLines; ++i) text += "\r\n" + lines[i];
  if (lines.size() > kReportedLines)
    text += "\r\n… 另有 " + std::to_string(lines.size() - kReportedLines) + " 行同上类情况未列出";
  return text;
}

}  // namespace qm
