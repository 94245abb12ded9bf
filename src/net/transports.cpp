#include "net/transports.h"

#include <algorithm>

#include "net/curl_transfer.h"
#include "net/raw_get.h"

namespace qm {
namespace {

constexpr char kNoAcceptLine[] = "Accept:";  // drops the library's own "Accept: */*"

std::string bodyOf(const TransferRequest& request) {
  TransferResult result = performTransfer(request);
  return result.completed ? std::move(result.body) : std::string();
}

TransferRequest xmlHttpRequestFor(const std::string& address, int limitMs) {
  TransferRequest request;
  request.url = address;
  request.headerLines = {kNoAcceptLine};
  request.connectMs = limitMs;
  request.stallSeconds = std::max(1, limitMs / 1000);
  request.totalMs = limitMs;
  request.cookies = SessionCookies::Shared;
  return request;
}

}  // namespace

std::string winInetReader(const std::string& address) {
  TransferRequest request;
  request.url = address;
  request.headerLines = {kNoAcceptLine};
  request.connectMs = 90000;
  request.stallSeconds = 90;
  request.cookies = SessionCookies::Shared;
  return bodyOf(request);
}

std::string winHttpComRequest(const std::string& address) {
  TransferRequest request;
  request.url = address;
  request.headerLines = {kNoAcceptLine, "Content-Type: application/x-www-form-urlencoded",
                         std::string("User-Agent: ") + kComRequestAgent};
  request.connectMs = 5000 + 5000;  // resolve, then connect
  request.stallSeconds = 15;        // send and receive
  return bodyOf(request);
}

std::string xmlHttpRequestBytes(const std::string& address, int limitMs) {
  return bodyOf(xmlHttpRequestFor(address, limitMs));
}

std::string xmlHttpRequestText(const std::string& address, int limitMs, int pauseMs) {
  TransferRequest request = xmlHttpRequestFor(address, limitMs);
  request.pauseBeforeSendMs = pauseMs;
  std::string bytes = bodyOf(request);
  if (bytes.empty()) bytes = rawGet(address, limitMs / 1000);
  return removeZeroBytes(std::move(bytes));
}

std::string removeZeroBytes(std::string bytes) {
  bytes.erase(std::remove(bytes.begin(), bytes.end(), '\0'), bytes.end());
  return bytes;
}

}  // namespace qm
