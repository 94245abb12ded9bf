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

void HttpRequest::streamInto(Transport transport, const std::string& address, const std::string& filePath,
                             bool evenWhenEmpty) const {
  FileReplacement file(filePath);
  TransferRequest request = requestFor(transport, address);
  request.bodySink = [&file](const TransferResult&, std::string_view bytes) { return file.write(bytes); };
  if (!performTransfer(request).completed) file.discard();
  if (file.bytesWritten() > 0 || evenWhenEmpty) file.commit();
}

void HttpRequest::downloadByMode(const std::string& address, const std::string& filePath) const {
  switch (options_.downPicMode) {
    case 0:
      streamInto(Transport::WinInetReader, address, filePath, true);
      return;
    case 1:
      winHttpDownloader(address, filePath);
      return;
    case 2:
      streamInto(Transport::WinHttpComRequest, address, filePath, true);
      return;
    case 3:
      streamInto(Transport::XmlHttpRequest, address, filePath, true);
      return;
    default:
      return;
  }
}

void HttpRequest::downloadBySwitch(const std::string& address, const std::string& filePath) const {
  streamInto(options_.winHttp ? Transport::WinHttpComRequest : Transport::XmlHttpRequest, address, filePath, true);
}

void HttpRequest::downloadPlain(const std::string& address, const std::string& filePath) const {
  streamInto(Transport::WinInetReader, address, filePath, false);
}

}  // namespace qm
