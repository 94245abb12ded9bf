/*
 * Fetches one page through the shared transfer code, with one limit for connecting and for the
 * whole transfer.
 */
#include "net/plain_get.h"

#include "net/curl_transfer.h"

namespace qm {

std::string plainGet(const std::string& address, long timeoutMs) {
  if (address.empty()) return {};
  TransferRequest request;
  request.url = address;
  request.connectMs = timeoutMs;
  request.totalMs = timeoutMs;
  return completedBody(request);
}

}  // namespace qm
