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

std::string HttpRequest::fetchBytes(Transport transport, const std::string& address) const {
  switch (transport) {
    case Transport::WinInetReader:
      return winInetReader(address);
    case Transport::WinHttpComRequest:
      return winHttpComRequest(address);
    case Transport::XmlHttpRequest:
      return xmlHttpRequestBytes(address, byteLimitMs());
  }
  return {};
}

// The downloads are silent: a write that fails leaves no file, and the caller looks for the file.
void HttpRequest::downloadByMode(const std::string& address, const std::string& filePath) const {
  switch (options_.downPicMode) {
    case 0:
      (void)replaceFile(filePath, fetchBytes(Transport::WinInetReader, address));
      return;
    case 1:
      (void)winHttpDownloader(address, filePath);
      return;
    case 2:
      (void)replaceFile(filePath, fetchBytes(Transport::WinHttpComRequest, address));
      return;
    case 3:
      (void)replaceFile(filePath, fetchBytes(Transport::XmlHttpRequest, address));
      return;
    default:
      return;
  }
}

void HttpRequest::downloadBySwitch(const std::string& address, const std::string& filePath) const {
  const Transport transport = options_.winHttp ? Transport::WinHttpComRequest : Transport::XmlHttpRequest;
  (void)replaceFile(filePath, fetchBytes(transport, address));
}

void HttpRequest::downloadPlain(const std::string& address, const std::string& filePath) const {
  const std::string bytes = fetchBytes(Transport::WinInetReader, address);
  if (!bytes.empty()) (void)replaceFile(filePath, bytes);
}

}  // namespace qm
