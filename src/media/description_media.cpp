#include "media/description_media.h"

#include <filesystem>
#include <mutex>

#include "base/error_log.h"
#include "base/progress_rows.h"
#include "base/ranked_mutex.h"
#include "media/download_into_place.h"
#include "base/folder_name.h"
#include "media/picture_file.h"
#include "net/endpoints.h"
#include "settings/http_options.h"
#include "textutil/encoding.h"
#include "textutil/text_parts.h"

namespace qm {
namespace {

constexpr const char* kLocalFileScheme = "file://";
constexpr int kMediaPlainAttempts = 2;

std::string withTrailingSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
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

DescriptionMedia::DescriptionMedia(std::string mediaDirectory, const std::string& groupKey,
                                   DescriptionMediaOptions options, ErrorLog& errorLog, ProgressRows& progress,
                                   WorkerLock& workerLock)
    : groupFolder_(folderNameFrom(groupKey)),
      options_(std::move(options)),
      errorLog_(errorLog),
      progress_(progress),
      workerLock_(workerLock) {
  // The texts point at the files by absolute paths.
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(mediaDirectory, ignored);
  mediaDirectory_ = withTrailingSlash(absolute.empty() ? mediaDirectory : absolute.string());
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
                                                  const std::string& productFolder, const StopCheck& stop) const {
  return localise(description, row, productFolder, false, stop);
}

std::string DescriptionMedia::localiseMobileDescription(const std::string& description, int row,
                                                        const std::string& productFolder, const StopCheck& stop) const {
  return localise(description, row, productFolder, true, stop);
}

std::string DescriptionMedia::localise(const std::string& text, int row, const std::string& productFolder,
                                       bool mobile, const StopCheck& stop) const {
  std::vector<MediaRecord> records = reachable(mobile ? scanMobileDescription(text) : scanDescription(text));
  if (records.empty()) return text;
  const std::string relativeFolder = relativeFolderFor(productFolder, mobile);
  // Each address is replaced where it was found, once the text is complete: a local path that
  // happens to hold another address is never searched, so the text grows by at most one path
  // per record.
  std::vector<TextReplacement> localPaths;
  for (std::size_t i = 0; i < records.size() && !isStopped(stop); ++i) {
    MediaRecord& record = records[i];
    showProgress(row, i + 1, records.size());
    fetchMedia(record, mobile, relativeFolder);
    if (record.offset == std::string::npos) continue;
    localPaths.push_back({record.offset, record.length, mobile ? record.localPath : kLocalFileScheme + record.localPath});
  }
  return replacedAt(text, std::move(localPaths));
}

std::string DescriptionMedia::relativeFolderFor(const std::string& productFolder, bool mobile) const {
  const std::string relative = groupFolder_ + "/" + folderNameFrom(productFolder) + "/";
  const std::string folder = mediaDirectory_ + (mobile ? kMobileMediaFolder : "") + relative;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (std::filesystem::is_directory(folder, error)) return relative;
  errorLog_.append(kFolderNotCreated + folder);
  return {};
}

void DescriptionMedia::showProgress(int row, std::size_t index, std::size_t count) const {
  const std::string status = "正在下载[" + std::to_string(index) + "/" + std::to_string(count) + "]";
  std::lock_guard lock(workerLock_);
  progress_.setRowStatus(row, status);
}

void DescriptionMedia::fetchMedia(MediaRecord& record, bool mobile, const std::string& relativeFolder) const {
  record.localPath = mediaDirectory_ + (mobile ? kMobileMediaFolder : "") + relativeFolder + record.name + record.extension;
  (void)downloadIntoPlace(HttpRequest(options_.http), fetchableAddress(record.address), record.localPath,
                          kMediaPlainAttempts);
  record.fetched = hasContent(record.localPath);
}

}  // namespace qm
