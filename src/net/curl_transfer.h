#pragma once
// One GET through libcurl with exactly the header lines a transport asks for. Every transport of
// the request layer goes through here; none of them reuses a connection.
#include <atomic>
#include <string>
#include <vector>

namespace qm {

enum class SessionCookies {
  None,      // no cookies sent or kept
  Shared,    // the browser session's store is sent and extended
  SendOnly,  // the store is sent; what comes back is not kept
};

struct TransferRequest {
  std::string url;
  // Lines after the Host line, in this order. A "Name:" line with nothing after the colon removes
  // a line the library would add by itself (its Accept line).
  std::vector<std::string> headerLines;
  long connectMs = 0;     // name resolution and connection together
  long stallSeconds = 0;  // a transfer that moves no byte for this long fails
  long totalMs = 0;       // 0 for no limit on the whole transfer
  SessionCookies cookies = SessionCookies::None;
  int pauseBeforeSendMs = 0;
  // Set by another thread to end the transfer early.
  const std::atomic<bool>* abandoned = nullptr;
};

struct TransferResult {
  bool completed = false;   // the whole answer arrived
  bool answered = false;    // a response header block arrived
  std::string headerBlock;  // the last response's status and header lines, each ending in CR LF, and the blank line
  std::string body;
};

// Empty result when the library cannot start a request at all.
TransferResult performTransfer(const TransferRequest& request);

// The text after "Name: " (name matched with case) up to the line end, or empty.
std::string headerValue(const std::string& headerBlock, const std::string& name);

}  // namespace qm
