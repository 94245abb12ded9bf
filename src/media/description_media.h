#pragma once
// The pictures and voices an item's description and mobile description point at: relinked
// through the relocation service, or downloaded into the item's own media folder with the
// texts rewritten to the local copies.
//
// Contract for the item fetch, on the worker that fetches the item, after the description text
// has been cleaned:
// - Build one DescriptionMedia per run (or item) from the run directory's paths and the settings
//   snapshot: DescriptionMedia(paths, groupKey,
//                              descriptionMediaOptionsFrom(record, settings.speel(), endpoints),
//                              errorLog, progressRows, workerLock).
// - DownDesPic 3: description = relinkDescription(description).
// - DownDesPic 1: description = localiseDescription(description, row, productFolder).
// - Wireless on and DownDesPic not 2: mobile = localiseMobileDescription(mobile, row,
//   productFolder). Each makes the folders it writes in.
// `row` is the item's 0-based row in the progress list; its status column shows "正在下载[i/n]"
// while medium i of n is fetched, written with `workerLock` held around each call. Calls are
// synchronous and safe on several download workers at once; they take no lock of the caller's
// except around that status. A medium that did not come (no answer, an error status, nothing, or
// for a picture ending bytes that are no picture) is told in the shortfall.
// Both localisations take the run's stop request, asked before each download; work per text is
// linear in its length whatever it holds.
#include <string>
#include <vector>

#include "base/app_paths.h"
#include "base/stop_check.h"
#include "media/download_into_place.h"
#include "media/media_scan.h"
#include "net/http_request.h"

namespace qm {

class ErrorLog;
class ProgressRows;
class WorkerLock;
struct Endpoints;
struct Settings;

inline constexpr const char* kFolderNotCreated = "创建目录失败:";

// The media of a description that did not reach the disk.
struct MediaShortfall {
  std::vector<std::string> missing;  // their addresses, in the order found
  std::string reason;                // why the first of them did not come
};

struct DescriptionMediaOptions {
  HttpOptions http;                  // transports and limits of the downloads
  int regExp = 0;                    // RegExp: 1 the case-sensitive engine, else case ignored
  std::string relocationLinkPrefix;  // the relocation links' "…/r.asp?u="; empty: no links
};

// The options from a settings snapshot, the Speel value kept beside it and the endpoints.
DescriptionMediaOptions descriptionMediaOptionsFrom(const Settings& settings, int speelMs, const Endpoints& endpoints);

// `prefix` + the GBK bytes of `address` as upper-case hexadecimal, two digits a byte.
std::string relocationLink(const std::string& prefix, const std::string& address);

class DescriptionMedia {
 public:
  // The media go into the folders `paths` names for `groupKey` (AppPaths::descriptionMediaFolder);
  // the group key and every product folder become single folder names there.
  DescriptionMedia(const AppPaths& paths, std::string groupKey, DescriptionMediaOptions options, ErrorLog& errorLog,
                   ProgressRows& progress, WorkerLock& workerLock);

  // Every `src="…"` value, then every `background=…` value (quotes or closing blank included),
  // replaced where it stands by its relocation link, matching with case. A value that names no
  // host (a bare "/", digits, a relative path) stays as it is. Without a relocation host the text
  // comes back unchanged: a link to no service would lose every picture.
  std::string relinkDescription(const std::string& description) const;

  // Downloads the description's pictures into the product's media folder (descriptionMediaFolder
  // of the group and `productFolder`) and replaces each address (with its "_.webp" suffix when it
  // had one) where it was found by "file://" + the absolute local path, fetched or not. Addresses
  // that name no host are neither fetched nor counted nor replaced. A folder that cannot be
  // created is logged ("创建目录失败:" + folder) and the files go straight into the media folder
  // (AppPaths::mediaFolder). `stop` is asked before each download: once it says stop, the rest
  // are skipped and their addresses stay as they were.
  // The media that did not come are added to `shortfall`.
  std::string localiseDescription(const std::string& description, int row, const std::string& productFolder,
                                  const StopCheck& stop = {}, MediaShortfall* shortfall = nullptr) const;
  // The same for the mobile description's pictures and voices, in the product's mobile media folder,
  // each address replaced by the bare local path.
  std::string localiseMobileDescription(const std::string& description, int row, const std::string& productFolder,
                                        const StopCheck& stop = {}, MediaShortfall* shortfall = nullptr) const;

  // The item's note of media that did not come, kept in the group's media folder so that copying
  // the item again fetches them: written when `shortfall` names any, removed when it names none.
  void noteShortfall(const std::string& itemId, const MediaShortfall& shortfall) const;
  // How many media the item's note names (0 without a note).
  std::size_t notedShortfall(const std::string& itemId) const;

  std::vector<MediaRecord> scanDescription(const std::string& text) const;
  std::vector<MediaRecord> scanMobileDescription(const std::string& text) const;

 private:
  std::string localise(const std::string& text, int row, const std::string& productFolder, bool mobile,
                       const StopCheck& stop, MediaShortfall* shortfall) const;
  // Sets the record's local path (`folder` + name + extension) and downloads it there unless it
  // is already there and whole; an address starting with "//" is fetched over http. A picture
  // ending wants a picture. `fetched` tells whether the file then holds the whole medium.
  Placement place(MediaRecord& record, const std::string& folder) const;
  // The product's media folder, made when missing; the group-less media folder when it cannot be.
  std::string folderFor(const std::string& productFolder, bool mobile) const;
  void showProgress(int row, std::size_t index, std::size_t count) const;
  PatternEngine engine() const;

  AppPaths paths_;  // with an absolute run directory: the texts point at the files by absolute paths
  std::string groupKey_;
  DescriptionMediaOptions options_;
  ErrorLog& errorLog_;
  ProgressRows& progress_;
  WorkerLock& workerLock_;
};

}  // namespace qm
