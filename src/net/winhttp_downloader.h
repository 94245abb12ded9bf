#pragma once
// The picture downloader of the WinHTTP kind: a GET with its own two header lines, no session
// cookies, and a file written only when the answer announces a length above 0.
#include <atomic>
#include <string>

#include "net/download_result.h"

namespace qm {

class FileReplacement;

inline constexpr char kDownloaderAgent[] = " Mozilla/5.0 (Windows NT 6.1; WOW64; rv:23.0) Gecko/20100101 Firefox/23.0";

// The address the request goes to: scheme and host from the lower-cased address, the port given
// or 443 for an https address, else 80; the path as given, or "/".
std::string winHttpDownloaderUrl(const std::string& address);

// Streams the body into `filePath` (replacing a file there) when its folder exists and the answer
// has a success status (2xx) and carries "Content-Length: " above 0; an answer cut short or past
// the answer limit leaves the file as it was, and so do bytes the disk refuses (NotWritten).
// Connects directly, never through a proxy.
// `leftMs` above 0 bounds the whole transfer (boundByDeadline), `stop` ends it early.
[[nodiscard]] DownloadResult winHttpDownloader(const std::string& address, const std::string& filePath, long leftMs = 0,
                                               const std::atomic<bool>* stop = nullptr);
// The same into a replacement the caller puts in place: it forgets what it held and keeps the
// whole answer, or nothing.
[[nodiscard]] DownloadResult winHttpDownloader(const std::string& address, FileReplacement& file, long leftMs = 0,
                                               const std::atomic<bool>* stop = nullptr);

}  // namespace qm
