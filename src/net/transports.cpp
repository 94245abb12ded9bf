/*
 * Describes each transport as a TransferRequest and lets completedBody carry it out. The functions
 * ending in Request or RequestFor that return a TransferRequest only fill in limits, header lines
 * and cookie use; the others send it. Only xmlHttpRequestText does more, with a pause, a second
 * attempt through rawGet and a clean-up of the bytes.
 */
#include "net/transports.h"

#include <algorithm>

#include "net/raw_get.h"

namespace qm {
namespace {

constexpr char kNoAcceptLine[] = "Accept:";  // drops the library's own "Accept: */*"

}  // namespace

TransferRequest xmlHttpRequestFor(const std::string& address, int limitMs) {
  TransferRequest request;
  request.url = address;
  request.headerLines = {kNoAcceptLine};
  request.connectMs = limitMs;
  // Whole seconds, rounded down but at least 1: 2500 ms gives 2 and 500 ms gives 1.
  request.stallSeconds = std::max(1, limitMs / 1000);
  request.totalMs = limitMs;
  request.cookies = SessionCookies::Shared;
  return request;
}

TransferRequest winInetReaderRequest(const std::string& address) {
  TransferRequest request;
  request.url = address;
  request.headerLines = {kNoAcceptLine};
  request.connectMs = 90000;
  request.stallSeconds = 90;
  request.cookies = SessionCookies::Shared;
  return request;
}

TransferRequest winHttpComRequestFor(const std::string& address) {
  TransferRequest request;
  request.url = address;
  request.headerLines = {kNoAcceptLine, "Content-Type: application/x-www-form-urlencoded",
                         std::string("User-Agent: ") + kComRequestAgent};
  request.connectMs = 5000 + 5000;  // resolve, then connect
  request.stallSeconds = 15;        // send and receive
  return request;
}

std::string winInetReader(const std::string& address) { return completedBody(winInetReaderRequest(address)); }

std::string winHttpComRequest(const std::string& address) { return completedBody(winHttpComRequestFor(address)); }

std::string xmlHttpRequestBytes(const std::string& address, int limitMs) {
  return completedBody(xmlHttpRequestFor(address, limitMs));
}

std::string xmlHttpRequestText(const std::string& address, int limitMs, int pauseMs) {
  TransferRequest request = xmlHttpRequestFor(address, limitMs);
  request.pauseBeforeSendMs = pauseMs;
  std::string bytes = completedBody(request);
  // The second attempt gets a limit of its own, so with 15000 ms a call can last 15 s here after
  // the first 15 s are used up.
  if (bytes.empty()) bytes = rawGet(address, limitMs / 1000);
  return removeZeroBytes(std::move(bytes));
}

std::string removeZeroBytes(std::string bytes) {
  bytes.erase(std::remove(bytes.begin(), bytes.end(), '\0'), bytes.end());
  return bytes;
}

}  // namespace qm
