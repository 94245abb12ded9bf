#include "net/http_request.h"

#include "base/replace_file.h"
#include "net/transports.h"
#include "net/winhttp_downloader.h"

namespace qm {
namespace {

constexpr int kTextLimitMs = 5000;
constexpr int kDefaultByteLimitMs = 30000;

}  // namespace

int HttpRequest::byteLimitMs() const {
  return options_.downPicTimeOutMs == 0 ? kDefaultByteLimitMs : options_.downPicTimeOutMs;
}

std::string HttpRequest::firstAttemptText(const std::string& address) const {
  switch (options_.netWork) {
    case 1:
      return removeZeroBytes(winHttpComRequest(address));
    case 2:
      return xmlHttpRequestText(address, kTextLimitMs, options_.speelMs);
    default:
      return removeZeroBytes(winInetReader(address));
  }
}

std::string HttpRequest::fetchPageText(const std::string& address) const {
  std::string text = firstAttemptText(address);
  if (text.empty()) text = removeZeroBytes(rawGet(address));
  if (text.empty()) text = removeZeroBytes(winHttpComRequest(address));
  if (text.empty()) text = xmlHttpRequestText(address, kTextLimitMs, options_.speelMs);
  return text;
}

TransferRequest HttpRequest::requestFor(Transport transport, const std::string& address) const {
  switch (transport) {
    case Transport::WinHttpComRequest:
      return winHttpComRequestFor(address);
    case Transport::XmlHttpRequest:
      return xmlHttpRequestFor(address, byteLimitMs());
    case Transport::WinInetReader:
      break;
  }
  return winInetReaderRequest(address);
}

std::string HttpRequest::fetchBytes(Transport transport, const std::string& address) const {
  return completedBody(requestFor(transport, address));
}

DownloadResult HttpRequest::streamInto(Transport transport, const std::string& address, const std::string& filePath,
                                      bool evenWhenEmpty) const {
  FileReplacement file(filePath);
  TransferRequest request = requestFor(transport, address);
  // An error page is not read: its transfer ends as failed, which counts as nothing.
  request.bodySink = [&file](const TransferResult& soFar, std::string_view bytes) {
    return isSuccessStatus(soFar.headerBlock) && file.write(bytes);
  };
  const TransferResult result = performTransfer(request);
  if (file.error() != 0) return DownloadResult::notWritten(file.error());
  if (!result.completed) file.discard();
  const bool came = file.bytesWritten() > 0;
  if (!came && !evenWhenEmpty) return {};
  const std::optional<FileFailure> failure = file.finish();
  // An empty file that cannot be put in place changes nothing the caller looks at.
  if (failure && came) return DownloadResult::notWritten(failure->error);
  return came ? DownloadResult::written() : DownloadResult{};
}

DownloadResult HttpRequest::downloadByMode(const std::string& address, const std::string& filePath) const {
  switch (options_.downPicMode) {
    case 0:
      return streamInto(Transport::WinInetReader, address, filePath, true);
    case 1:
      return winHttpDownloader(address, filePath);
    case 2:
      return streamInto(Transport::WinHttpComRequest, address, filePath, true);
    case 3:
      return streamInto(Transport::XmlHttpRequest, address, filePath, true);
    default:
      return {};
  }
}

DownloadResult HttpRequest::downloadBySwitch(const std::string& address, const std::string& filePath) const {
  return streamInto(options_.winHttp ? Transport::WinHttpComRequest : Transport::XmlHttpRequest, address, filePath, true);
}

DownloadResult HttpRequest::downloadPlain(const std::string& address, const std::string& filePath) const {
  return streamInto(Transport::WinInetReader, address, filePath, false);
}

}  // namespace qm
