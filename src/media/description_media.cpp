#include "media/description_media.h"

#include <filesystem>
#include <mutex>

#include "base/error_log.h"
#include "base/progress_rows.h"
#include "base/ranked_mutex.h"
#include "media/download_into_place.h"
#include "media/folder_names.h"
#include "media/picture_file.h"
#include "net/endpoints.h"
#include "settings/http_options.h"
#include "textutil/encoding.h"
#include "textutil/text_cleanup.h"

namespace qm {
namespace {

constexpr const char* kLocalFileScheme = "file://";
constexpr const char* kPlainScheme = "http:";
constexpr int kMediaPlainAttempts = 2;

std::string withTrailingSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// Each group text in turn replaced throughout the text as it stands by its relocation link.
std::string relinkAll(std::string text, const std::string& pattern, const std::string& prefix) {
  for (const std::string& found : findAllMatches(PatternEngine::BuiltIn, pattern, text, 1))
    text = replaceAll(text, found, relocationLink(prefix, found));
  return text;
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
    : groupFolder_(safeFolderName(groupKey)),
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
  const std::string relinked = relinkAll(description, kSourcePattern, options_.relocationLinkPrefix);
  return relinkAll(relinked, kBackgroundPattern, options_.relocationLinkPrefix);
}

std::vector<MediaRecord> DescriptionMedia::scanDescription(const std::string& text) const {
  return qm::scanDescription(engine(), text);
}

std::vector<MediaRecord> DescriptionMedia::scanMobileDescription(const std::string& text) const {
  return qm::scanMobileDescription(engine(), text);
}

std::string DescriptionMedia::localiseDescription(const std::string& description, int row,
                                                  const std::string& productFolder) const {
  return localise(description, row, productFolder, false);
}

std::string DescriptionMedia::localiseMobileDescription(const std::string& description, int row,
                                                        const std::string& productFolder) const {
  return localise(description, row, productFolder, true);
}

std::string DescriptionMedia::localise(const std::string& text, int row, const std::string& productFolder,
                                       bool mobile) const {
  std::vector<MediaRecord> records = mobile ? scanMobileDescription(text) : scanDescription(text);
  if (records.empty()) return text;
  const std::string relativeFolder = relativeFolderFor(productFolder, mobile);
  std::string rewritten = text;
  for (std::size_t i = 0; i < records.size(); ++i) {
    MediaRecord& record = records[i];
    showProgress(row, i + 1, records.size());
    fetchMedia(record, mobile, relativeFolder);
    const std::string found = record.address + (record.webpSuffix ? kWebpSuffix : "");
    rewritten = replaceAll(rewritten, found, mobile ? record.localPath : kLocalFileScheme + record.localPath);
  }
  return rewritten;
}

std::string DescriptionMedia::relativeFolderFor(const std::string& productFolder, bool mobile) const {
  const std::string relative = groupFolder_ + "/" + safeFolderName(productFolder) + "/";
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
  const bool schemeLess = record.address.rfind("//", 0) == 0;
  const std::string address = schemeLess ? kPlainScheme + record.address : record.address;
  downloadIntoPlace(HttpRequest(options_.http), address, record.localPath, kMediaPlainAttempts);
  record.fetched = hasContent(record.localPath);
}

}  // namespace qm
