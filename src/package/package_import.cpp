/*
 * Turns the lines of a package's data file into products of one group. importPackage counts the
 * lines first when progress is wanted, then reads the file again and hands each line to
 * PackageImport::take. There a line is checked, matched against the identities already known,
 * given its pictures and queued. storePending empties the queue in one transaction, when the queue
 * is full, when a later line depends on its outcome, and once at the end. A queued line is
 * reported as stored from the start and is turned into a failure if its transaction refuses it.
 * The remaining functions turn the finished summary into counts and report text.
 */
#include "package/package_import.h"

#include <filesystem>
#include <limits>
#include <optional>
#include <unordered_set>
#include <utility>

#include "base/app_paths.h"
#include "base/file_failure.h"
#include "base/read_file.h"
#include "package/assistant_file_reading.h"
#include "package/package_product.h"
#include "package/package_pictures.h"
#include "package/picture_folder.h"
#include "product/picture_names.h"
#include "product/product_queries.h"
#include "product/product_saving.h"
#include "product/product_table.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

// Reports of long lists name this many products and count the rest.
constexpr std::size_t kReportedLines = 50;

// Rounds down to whole megabytes: 64 << 20 gives "64 MB" and one and a half megabytes give "1 MB".
// Anything below 1 << 20 is given in bytes, so that it never reads "0 MB".
std::string megabytes(std::uint64_t bytes) {
  if (bytes >= (1u << 20)) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " 字节";
}

// No copied product holds a longer description.
constexpr std::size_t kMostDescriptionBytes = 500000;

// Why the database or the program would refuse the record; empty when it would not.
std::string unstorable(const ProductRecord& record) {
  if (const ProductColumn* column = columnOverItsLimit(record))
    return std::string(column->name) + " 超过 " + std::to_string(column->limit) + " 个字符";
  // Measured in bytes, not in characters as the column limits are; exactly 500000 bytes still
  // pass.
  if (record[Slot::desc].size() > kMostDescriptionBytes)
    return "宝贝描述超过 " + std::to_string(kMostDescriptionBytes) + " 字节";
  return {};
}

// What tells two products of a group apart: the item number when there is one, else the title
// and the picture list together.
std::string identityOf(const std::string& itemId, const std::string& title, const std::string& picture) {
  // The prefixes keep an item number from ever equalling a title. The \x1f between title and
  // pictures keeps "ab" with "c" apart from "a" with "bc".
  if (!itemId.empty()) return "id\x1f" + itemId;
  return "tp\x1f" + title + '\x1f' + picture;
}

// Every identity the group's stored products have: by number and by title and pictures.
std::unordered_set<std::string> identitiesIn(ProductStore& store, const std::string& groupKey) {
  std::unordered_set<std::string> identities;
  for (const ProductIdentity& product : identitiesOfGroup(store, groupKey)) {
    // A stored product with a number goes in under both keys, so a line without a number still
    // meets it by title and pictures.
    if (!product.itemId.empty()) identities.insert(identityOf(product.itemId, {}, {}));
    identities.insert(identityOf({}, product.title, product.pictures));
  }
  return identities;
}

// Every picture file the group's stored products name.
std::unordered_set<std::string> picturesNamedIn(ProductStore& store, const std::string& groupKey) {
  std::unordered_set<std::string> names;
  for (const ProductFiles& product : filesOfGroup(store, groupKey))
    for (std::string& name : pictureFileNames(product.pictures)) names.insert(std::move(name));
  return names;
}

// A product line waiting for its transaction.
struct Pending {
  // An index and not a pointer, because summary.lines grows while the product waits and may move
  // its elements. Lines are only appended, so the index stays right.
  std::size_t report = 0;  // its line in the summary
  ProductRecord record;
  std::string identity;
  std::vector<std::string> createdPictures;  // files of the group's folder its pictures made
};

// Holds the state of one import: the summary, the identities seen and the products waiting for a
// transaction. The caller must call storePending after the last take, or the products still queued
// are lost.
class PackageImport {
 public:
  // Reads the group's identities once; from then on known_ is kept up to date by take and fail
  // instead of by new queries.
  PackageImport(ProductStore& store, ErrorLog& log, const ImportJob& job)
      : store_(store), log_(log), job_(job), sourceFolder_(pictureFolderBeside(job.packageFile)),
        known_(identitiesIn(store, job.groupKey)) {}

  // Takes one line: a fault, a duplicate or a product whose pictures are now in the group's folder.
  void take(AssistantLine&& line) {
    ImportedLine report;
    report.lineNumber = line.lineNumber;
    // Comes before the fields are looked at, since an oversized line was not read.
    if (line.oversized)
      return add(std::move(report), ImportFate::Skipped,
                 "这一行超过 " + megabytes(job_.limits.lineBytes) + ", 没有读取");
    LineProduct product = productFromLine(header, std::move(line));
    // Set before the check for a fault, so that a line skipped for its price, say, is still
    // reported with its title.
    report.title = product.record[Slot::title];
    if (!product.made) return add(std::move(report), ImportFate::Skipped, std::move(product.problem));
    ProductRecord& record = product.record;
    // Refused before any picture is copied: the database would refuse the line after.
    if (std::string refusal = unstorable(record); !refusal.empty())
      return add(std::move(report), ImportFate::Skipped, std::move(refusal));
    std::string identity = identityOf(record[Slot::item_id], record[Slot::title], record[Slot::picture]);
    // The same identity is still queued. Storing the queue now settles it: if that product is
    // saved, this line is a duplicate on the next check; if it is refused, fail has erased the
    // identity and this line gets its own try.
    if (awaitsStoring(identity)) storePending();
    if (known_.contains(identity)) return add(std::move(report), ImportFate::Duplicate, {});
    // copyPictures may rewrite the list with new names, and a second pass has to start from the
    // names the package uses.
    const std::string listed = record[Slot::picture];
    LinePictures pictures;
    // Runs at most twice: a second pass follows storePending, which leaves the queue empty, so
    // awaitsStoring is then false.
    for (;;) {
      if (std::optional<FileFailure> failure = copyPictures(record[Slot::picture], pictures)) {
        // Pictures copied before the failing one belong to no product and are taken away again.
        removePictures(pictures.created);
        return add(std::move(report), ImportFate::Failed, "图片无法复制: " + describeFileFailure(*failure));
      }
      // A picture stored under a new name makes the product the one an earlier line stored.
      identity = identityOf(record[Slot::item_id], record[Slot::title], record[Slot::picture]);
      if (!awaitsStoring(identity)) break;
      // That line's transaction decides first; its refusal may remove pictures this line shares,
      // so they are brought in again after it.
      removePictures(pictures.created);
      storePending();
      record[Slot::picture] = listed;
      pictures = {};
    }
    // Only renamed pictures can make this insertion fail, as the identity under the original names
    // was checked above. The line is then a duplicate, and the files it made are removed.
    if (!known_.insert(identity).second) {
      removePictures(pictures.created);
      return add(std::move(report), ImportFate::Duplicate, {});
    }
    report.missingPictures = std::move(pictures.missing);
    report.refusedPictures = std::move(pictures.refused);
    report.renamedPictures = std::move(pictures.renamed);
    add(std::move(report), ImportFate::Stored, {});
    // The report was appended just before, so its index is the last one; the order of these two
    // statements matters.
    pending_.push_back({summary.lines.size() - 1, std::move(record), std::move(identity), std::move(pictures.created)});
    if (pending_.size() >= kProductsPerTransaction) storePending();
  }

  // Stores the products taken since the last transaction, in one transaction after their
  // pictures have reached the disk.
  void storePending() {
    if (pending_.empty()) return;
    std::string failure;
    // The folder is synced before the transaction begins, so no committed product can name a
    // picture that has not reached the disk. The flag is not reset, so later batches sync as well.
    if (picturesCopied_)
      if (std::optional<FileFailure> unsynced = syncPictureFolder(job_.groupPictureFolder))
        failure = "图片无法写入磁盘: " + describeFileFailure(*unsynced);
    if (failure.empty()) {
      ProductStore::Transaction transaction = store_.begin();
      // One refused product is marked failed and the loop goes on, so the others of the batch can
      // still be committed.
      for (Pending& product : pending_)
        if (SaveResult saved = storeProductWithin(transaction, log_, product.record, job_.groupKey); !saved)
          fail(product, "保存失败:" + saved.failure);
      failure = transaction.commit();
      if (!failure.empty()) {
        log_.append("导入的商品未能保存:\r\n" + failure);
        failure = "保存失败:" + failure;
      }
    }
    // A failed sync or commit takes the whole batch with it. Products refused one by one are no
    // longer marked Stored and keep their own reason.
    if (!failure.empty())
      for (Pending& product : pending_)
        if (summary.lines[product.report].fate == ImportFate::Stored) fail(product, failure);
    // Comes after the commit, so that the store is asked about what it really holds, and before
    // the queue is cleared, because it walks that queue.
    removePicturesOfFailed();
    pending_.clear();
  }

  AssistantHeader header;
  ImportSummary summary;

 private:
  // Every line taken ends in exactly one call of this, whatever became of it, so the summary keeps
  // the order of the file.
  void add(ImportedLine report, ImportFate fate, std::string reason) {
    report.fate = fate;
    report.reason = std::move(reason);
    summary.lines.push_back(std::move(report));
  }

  // Whether a product taken but not yet in the database has this identity: only its transaction
  // tells whether a later line of it is a duplicate or must be stored itself.
  bool awaitsStoring(const std::string& identity) const {
    if (!known_.contains(identity)) return false;
    for (const Pending& product : pending_)
      if (product.identity == identity) return true;
    return false;
  }

  // Erasing the identity lets a later line with the same one be stored. It never forgets a product
  // stored before, since take queues a product only when its identity was new to known_.
  void fail(const Pending& product, const std::string& reason) {
    ImportedLine& report = summary.lines[product.report];
    report.fate = ImportFate::Failed;
    report.reason = reason;
    known_.erase(product.identity);
  }

  // The pictures refused lines made go, unless a stored product of the group names them.
  void removePicturesOfFailed() {
    // Filled at the first failed product that made pictures, so a batch without one costs no
    // query.
    std::optional<std::unordered_set<std::string>> named;
    for (const Pending& product : pending_) {
      if (summary.lines[product.report].fate != ImportFate::Failed || product.createdPictures.empty()) continue;
      if (!named) named = picturesNamedIn(store_, job_.groupKey);
      std::vector<std::string> unnamed;
      // A file made by a failed line may be shared by another product of the batch that was saved;
      // such a file has to stay.
      for (const std::string& name : product.createdPictures)
        if (!named->contains(name)) unnamed.push_back(name);
      removePictures(unnamed);
    }
  }

  void removePictures(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      std::error_code ignored;
      // An error is ignored: the worst result is an unused file left in the folder, which should
      // not change the fate of a line.
      std::filesystem::remove(std::filesystem::path(job_.groupPictureFolder) / name, ignored);
    }
  }

  std::optional<FileFailure> copyPictures(std::string& picture, LinePictures& pictures) {
    if (picture.empty()) return std::nullopt;
    // The folder is made when the first line names pictures, so a package without any creates
    // none. A failure leaves the flag unset, and the next line tries again.
    if (!folderMade_) {
      std::error_code error;
      std::filesystem::create_directories(job_.groupPictureFolder, error);
      if (error) return FileFailure{FileFailure::Action::MakeFolder, job_.groupPictureFolder, error.value()};
      folderMade_ = true;
    }
    picturesCopied_ = true;
    return takePackagePictures(picture, sourceFolder_, job_.groupPictureFolder, pictures, job_.limits.pictureBytes);
  }

  ProductStore& store_;
  ErrorLog& log_;
  // A reference, so the job must outlive the import.
  const ImportJob& job_;
  const std::string sourceFolder_;
  // Identities of the group's stored products and of those queued; awaitsStoring tells the two
  // apart by searching pending_.
  std::unordered_set<std::string> known_;
  std::vector<Pending> pending_;
  bool folderMade_ = false;
  bool picturesCopied_ = false;
};

// The texts for Failed and Skipped end in a colon because importLineText puts the reason after
// them; the other two stand alone.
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

// Counts pictures, not products: a line with two missing and one refused adds 3.
std::size_t ImportSummary::missingPictureCount() const {
  std::size_t count = 0;
  for (const ImportedLine& line : lines) count += line.missingPictures.size() + line.refusedPictures.size();
  return count;
}

bool ImportSummary::anyRenamed() const {
  for (const ImportedLine& line : lines)
    if (!line.renamedPictures.empty()) return true;
  return false;
}

// A renamed picture does not count against the import, as the product still has it.
bool ImportSummary::allWell() const {
  return fileProblem.empty() && readProblem.empty() && !stopped && counts().allWell() && missingPictureCount() == 0;
}


ImportSummary importPackage(ProductStore& store, ErrorLog& log, const ImportJob& job, const StopCheck& stop,
                            const ImportProgress& progress) {
  ImportSummary summary;
  // The file as a whole has no size limit; the limit applies to each line.
  OutsideFile file(job.packageFile, std::numeric_limits<std::uint64_t>::max());
  if (file.failure()) {
    summary.fileProblem = describeFileFailure(*file.failure());
    return summary;
  }
  // The lines are counted first, so that the progress can show the total.
  std::size_t totalLines = 0;
  if (progress) {
    OutsideFile counted(job.packageFile, std::numeric_limits<std::uint64_t>::max());
    // A header of its own, so that the real one is filled by the second pass alone.
    AssistantHeader counting;
    (void)readAssistantFile(counted, job.limits.lineBytes, counting, [&](AssistantLine&&) {
      ++totalLines;
      return !(stop && stop());
    });
  }
  PackageImport import(store, log, job);
  bool stopped = false;
  const AssistantReadEnd end = readAssistantFile(file, job.limits.lineBytes, import.header, [&](AssistantLine&& line) {
    // Asked before the line is taken, so a stop never cuts a product in half; those already queued
    // are still stored below.
    if (stop && stop()) {
      stopped = true;
      return false;
    }
    import.take(std::move(line));
    // The last lines shown as stored may still be waiting, and a later call can show them as
    // failed.
    if (progress) progress(import.summary, totalLines);
    return true;
  });
  // The file failed before its first product line, so nothing is queued. A problem met later falls
  // through: the products read until then are stored and the problem goes into readProblem.
  if (!end.problem.empty() && end.beforeLines) {
    summary.fileProblem = end.problem + ": " + job.packageFile;
    return summary;
  }
  import.storePending();
  summary = std::move(import.summary);
  // Set after the move, which overwrites the whole summary.
  summary.stopped = stopped;
  summary.readProblem = end.problem;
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
  for (const std::string& refused : line.refusedPictures) text += "; 图片 " + refused;
  if (!line.renamedPictures.empty()) {
    text += "; 分组中已有同名但内容不同的图片, 这些图片已另存为新名字:";
    for (const std::string& renamed : line.renamedPictures) text += " " + renamed;
  }
  return text;
}

std::string importHeadline(const ImportSummary& summary) {
  // Nothing was stored in this case, so counts would say nothing.
  if (!summary.fileProblem.empty()) return "没有导入任何商品: " + summary.fileProblem;
  std::string text = "导入" + std::string(summary.stopped ? "已停止" : "完成") + ": " + countsLine(summary.counts());
  if (summary.stopped) text += "\r\n停止前已导入的商品都已完整保存, 其余没有导入";
  if (!summary.readProblem.empty()) text += "\r\n数据文件没有读完, 后面的商品没有导入: " + summary.readProblem;
  if (const std::size_t missing = summary.missingPictureCount())
    text += "\r\n缺少图片 " + std::to_string(missing) + " 张 (商品已导入)";
  return text;
}

// A stored product is listed too when a picture of it was missing, refused or renamed.
std::vector<std::string> importReportLines(const ImportSummary& summary) {
  std::vector<std::string> lines;
  for (const ImportedLine& line : summary.lines)
    if (line.fate != ImportFate::Stored || !line.missingPictures.empty() || !line.refusedPictures.empty() ||
        !line.renamedPictures.empty())
      lines.push_back(importLineText(line));
  return lines;
}

std::string importSummaryText(const ImportSummary& summary) {
  std::string text = importHeadline(summary);
  if (!summary.fileProblem.empty()) return text;
  const std::vector<std::string> lines = importReportLines(summary);
  // With 53 report lines the first 50 are written out and the closing line counts the other 3.
  for (std::size_t i = 0; i < lines.size() && i < kReportedLines; ++i) text += "\r\n" + lines[i];
  if (lines.size() > kReportedLines)
    text += "\r\n… 另有 " + std::to_string(lines.size() - kReportedLines) + " 行同上类情况未列出";
  return text;
}

}  // namespace qm
