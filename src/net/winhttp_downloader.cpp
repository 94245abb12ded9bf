/*
 * Downloads one address into a file replacement and reports whether the file was written. The
 * address is first brought into a full form with scheme, host and port, then the body streams
 * through a sink that checks the header block before it passes bytes on. The overload taking a
 * path owns the replacement and finishes it only after a complete download; the other leaves that
 * step to its caller.
 */
#include "net/winhttp_downloader.h"

#include <filesystem>

#include "base/replace_file.h"
#include "net/curl_transfer.h"
#include "textutil/encoding.h"
#include "textutil/text_parts.h"

namespace qm {

// Scheme and host are read from the lower-cased address; the path keeps its case, since
// picture servers tell names apart by case.
std::string winHttpDownloaderUrl(const std::string& address) {
  const std::string lowered = asciiLower(address);
  const bool secure = lowered.rfind("https", 0) == 0;
  std::size_t hostStart = 0;
  for (const std::string prefix : {"http://", "https://"})
    if (lowered.rfind(prefix, 0) == 0) hostStart = prefix.size();
  const std::size_t slash = lowered.find('/', hostStart);
  const std::string hostPart = lowered.substr(hostStart, slash == std::string::npos ? std::string::npos : slash - hostStart);
  const std::size_t colon = hostPart.rfind(':');
  const bool portGiven = colon != std::string::npos;
  const std::string host = hostPart.substr(0, colon);
  const std::string port = portGiven ? hostPart.substr(colon + 1) : (secure ? "443" : "80");
  const std::string path = slash == std::string::npos ? "/" : address.substr(slash);
  return (secure ? "https://" : "http://") + host + ":" + port + path;
}

namespace {

bool folderExists(const std::string& filePath) {
  const std::filesystem::path folder = std::filesystem::path(filePath).parent_path();
  std::error_code error;
  // A bare file name has no parent path and counts as having no folder. The error_code form
  // reports a failed lookup as false instead of throwing.
  return !folder.empty() && std::filesystem::is_directory(folder, error);
}

long long announcedLength(const std::string& headerBlock) {
  return leadingNumber(headerValue(headerBlock, "Content-Length"));
}

}  // namespace

DownloadResult winHttpDownloader(const std::string& address, FileReplacement& file, long leftMs,
                                 const std::atomic<bool>* stop) {
  const bool folderThere = folderExists(file.path());
  file.discard();
  TransferRequest request;
  request.url = winHttpDownloaderUrl(address);
  request.headerLines = {"Accept:*/*", std::string("User-Agent:") + kDownloaderAgent};
  request.connectMs = 10000 + 10000;  // resolve, then connect
  request.stallSeconds = 10;          // send and receive
  request.direct = true;
  if (leftMs > 0) boundByDeadline(request, leftMs, stop);
  // Used twice: by the sink for the bytes that arrive, and after the transfer for an answer that
  // brought no body and so never reached the sink.
  const auto toBeWritten = [folderThere](const std::string& headerBlock) {
    return folderThere && isSuccessStatus(headerBlock) && announcedLength(headerBlock) > 0;
  };
  // An answer that will not be written is not read either.
  request.bodySink = [&](const TransferResult& soFar, std::string_view bytes) {
    return toBeWritten(soFar.headerBlock) && file.write(bytes);
  };
  const TransferResult result = performTransfer(request);
  // Looked at first, because a refused write also makes the sink return false, and the disk's
  // error would otherwise be lost in the general failure below.
  if (file.error() != 0) return DownloadResult::notWritten(file.error());
  if (!result.completed || !toBeWritten(result.headerBlock)) {
    file.discard();
    return {};
  }
  return DownloadResult::written();
}

DownloadResult winHttpDownloader(const std::string& address, const std::string& filePath, long leftMs,
                                 const std::atomic<bool>* stop) {
  FileReplacement file(filePath);
  const DownloadResult result = winHttpDownloader(address, file, leftMs, stop);
  if (!result.wasWritten()) return result;
  // The download alone does not complete the replacement; finish can still fail, and its error
  // then takes the place of the written result.
  if (const std::optional<FileFailure> failure = file.finish()) return DownloadResult::notWritten(failure->error);
  return result;
}

}  // namespace qm
