#include "media/description_media.h"

#include <filesystem>
#include <mutex>

#include <algorithm>

#include "base/error_log.h"
#include "base/file_failure.h"
#include "base/read_file.h"
#include "base/replace_file.h"
#include "base/progress_rows.h"
#include "base/ranked_mutex.h"
#include "media/download_into_place.h"
#include "media/picture_file.h"
#include "net/endpoints.h"
#include "settings/http_options.h"
#include "textutil/encoding.h"
#include "textutil/text_parts.h"

namespace qm {
namespace {

constexpr const char* kLocalFileScheme = "file://";
constexpr int kMediaPlainAttempts = 2;
constexpr const char* kMediumNotDownloaded = "没有下载到 (无回应, 出错, 空文件或不是图片)";
constexpr std::string_view kPictureEndings[] = {".jpg", ".jpeg", ".png", ".gif", ".bmp", ".webp"};

// A medium whose address ends as a picture must be one: an error page answered 200 is no picture.
Expected expectedOf(const MediaRecord& record) {
  const std::string ending = asciiLower(record.extension);
  for (std::string_view picture : kPictureEndings)
    if (ending == picture) return Expected::Picture;
  return Expected::AnyMedium;
}

std::string reasonOf(const Placement& placement) {
  return placement.state == Placement::State::NotWritten ? systemErrorText(placement.error) : kMediumNotDownloaded;
}

// The relocation link of every group text of `pattern` that names a host, to go where it stands.
void addRelocationLinks(const std::string& text, const char* pattern, const std::string& prefix,
                        std::vector<TextReplacement>& links) {
  for (FoundText& found : findAllMatchesWithOffsets(PatternEngine::BuiltIn, pattern, text, 1)) {
    if (!namesHost(trimmed(found.text, "\" "))) continue;
    std::string link = relocationLink(prefix, found.text);
    links.push_back({found.offset, found.text.size(), std::move(link)});
  }
}

// Records whose address a download could reach; the others stay in the text as they are.
std::vector<MediaRecord> reachable(std::vector<MediaRecord> records) {
  std::erase_if(records, [](const MediaRecord& record) { return !namesHost(record.address); });
  return records;
}

}  // namespace

DescriptionMediaOptions descriptionMediaOptionsFrom(const Settings& settings, int speelMs, const Endpoints& endpoints) {
  return {httpOptionsFrom(settings, speelMs), settings.regExp, endpoints.relocationLinkPrefix()};
}

std::string relocationLink(const std::string& prefix, const std::string& address) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string link = prefix;
  for (const unsigned char byte : utf8ToGbk(address)) {
    link += kDigits[byte >> 4];
    link += kDigits[byte & 0x0F];
  }
  return link;
}

DescriptionMedia::DescriptionMedia(const AppPaths& paths, std::string groupKey, DescriptionMediaOptions options,
                                   ErrorLog& errorLog, ProgressRows& progress, WorkerLock& workerLock)
    : groupKey_(std::move(groupKey)),
      options_(std::move(options)),
      errorLog_(errorLog),
      progress_(progress),
      workerLock_(workerLock) {
  // The texts point at the files by absolute paths.
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(paths.runDirectory, ignored);
  paths_ = AppPaths::fromRunDirectory(absolute.empty() ? paths.runDirectory : absolute.string());
}

PatternEngine DescriptionMedia::engine() const { return patternEngineFor(options_.regExp, false); }

std::string DescriptionMedia::relinkDescription(const std::string& description) const {
  if (options_.relocationLinkPrefix.empty()) return description;
  // Each value is replaced where it was found: a value that also stands elsewhere in the text, or
  // inside a link already written, is never replaced again.
  std::vector<TextReplacement> links;
  addRelocationLinks(description, kSourcePattern, options_.relocationLinkPrefix, links);
  addRelocationLinks(description, kBackgroundPattern, options_.relocationLinkPrefix, links);
  return replacedAt(description, std::move(links));
}

std::vector<MediaRecord> DescriptionMedia::scanDescription(const std::string& text) const {
  return qm::scanDescription(engine(), text);
}

std::vector<MediaRecord> DescriptionMedia::scanMobileDescription(const std::string& text) const {
  return qm::scanMobileDescription(engine(), text);
}

std::string DescriptionMedia::localiseDescription(const std::string& description, int row,
                                                  const std::string& productFolder, const StopCheck& stop,
                                                  MediaShortfall* shortfall) const {
  return localise(description, row, productFolder, false, stop, shortfall);
}

std::string DescriptionMedia::localiseMobileDescription(const std::string& description, int row,
                                                        const std::string& productFolder, const StopCheck& stop,
                                                        MediaShortfall* shortfall) const {
  return localise(description, row, productFolder, true, stop, shortfall);
}

std::string DescriptionMedia::localise(const std::string& text, int row, const std::string& productFolder,
                                       bool mobile, const StopCheck& stop, MediaShortfall* shortfall) const {
  std::vector<MediaRecord> records = reachable(mobile ? scanMobileDescription(text) : scanDescription(text));
  if (records.empty()) return text;
  const std::string folder = folderFor(productFolder, mobile);
  // Each address is replaced where it was found, once the text is complete: a local path that
  // happens to hold another address is never searched, so the text grows by at most one path
  // per record.
  std::vector<TextReplacement> localPaths;
  for (std::size_t i = 0; i < records.size() && !isStopped(stop); ++i) {
    MediaRecord& record = records[i];
    showProgress(row, i + 1, records.size());
    const Placement placement = place(record, folder);
    if (!record.fetched && shortfall) {
      if (shortfall->missing.empty()) shortfall->reason = reasonOf(placement);
      shortfall->missing.push_back(record.address);
    }
    if (record.offset == std::string::npos) continue;
    localPaths.push_back({record.offset, record.length, mobile ? record.localPath : kLocalFileScheme + record.localPath});
  }
  return replacedAt(text, std::move(localPaths));
}

std::string DescriptionMedia::folderFor(const std::string& productFolder, bool mobile) const {
  const std::string folder = paths_.descriptionMediaFolder(groupKey_, productFolder, mobile);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (std::filesystem::is_directory(folder, error)) return folder;
  errorLog_.append(kFolderNotCreated + folder);
  return paths_.mediaFolder(mobile);
}

void DescriptionMedia::showProgress(int row, std::size_t index, std::size_t count) const {
  const std::string status = "正在下载[" + std::to_string(index) + "/" + std::to_string(count) + "]";
  std::lock_guard lock(workerLock_);
  progress_.setRowStatus(row, status);
}

Placement DescriptionMedia::place(MediaRecord& record, const std::string& folder) const {
  record.localPath = folder + record.name + record.extension;
  const Expected expected = expectedOf(record);
  // An unquoted background value is matched with the blank that ends it; the server is asked
  // without it (the name and the replacement keep the text as matched).
  const std::string address(trimmed(record.address));
  const Placement placement = downloadIntoPlace(HttpRequest(options_.http), fetchableAddress(address), record.localPath,
                                                kMediaPlainAttempts, expected);
  // A picture must be whole; any other medium (a sound, an address without a picture ending)
  // must only have come.
  record.fetched = expected == Expected::Picture ? placement.whole() : hasContent(record.localPath);
  return placement;
}

void DescriptionMedia::noteShortfall(const std::string& itemId, const MediaShortfall& shortfall) const {
  const std::string note = paths_.mediaShortfallNote(groupKey_, itemId);
  std::error_code ignored;
  if (shortfall.missing.empty()) {
    std::filesystem::remove(note, ignored);
    return;
  }
  std::string lines;
  for (const std::string& address : shortfall.missing) lines += address + "\n";
  std::filesystem::create_directories(std::filesystem::path(note).parent_path(), ignored);
  if (const std::string failure = replaceFile(note, lines); !failure.empty()) errorLog_.append(failure);
}

std::size_t DescriptionMedia::notedShortfall(const std::string& itemId) const {
  constexpr std::size_t kMostNoteBytes = 1 << 20;
  const std::optional<std::string> lines = readFileStart(paths_.mediaShortfallNote(groupKey_, itemId), kMostNoteBytes);
  return lines ? static_cast<std::size_t>(std::count(lines->begin(), lines->end(), '\n')) : 0;
}

}  // namespace qm
