#pragma once
// One GET through libcurl with exactly the header lines a transport asks for. Every transport of
// the request layer goes through here; none of them reuses a connection.
#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// No answer body is this long: one that goes past it ends the transfer as failed, whether it is
// kept in memory or streamed into a file.
inline constexpr unsigned long long kAnswerLimitBytes = 64ull << 20;

struct TransferResult;

enum class SessionCookies {
  None,      // no cookies sent or kept
  Shared,    // the browser session's store is sent and extended
  SendOnly,  // the store is sent; what comes back is not kept
};

struct TransferRequest {
  std::string url;
  // Lines after the Host line, in this order. A "Name:" line with nothing after the colon removes
  // a line the library would add by itself (its Accept line). They go whole only to the scheme,
  // host and port of `url`: a redirect elsewhere carries only User-Agent, Accept, Accept-Language
  // and the removing lines.
  std::vector<std::string> headerLines;
  long connectMs = 0;     // name resolution and connection together
  long stallSeconds = 0;  // a transfer that moves no byte for this long fails
  long totalMs = 0;       // 0 for no limit on the whole transfer
  SessionCookies cookies = SessionCookies::None;
  int pauseBeforeSendMs = 0;
  // Set by another thread to end the transfer early.
  const std::atomic<bool>* abandoned = nullptr;
  // Never through a proxy named by the environment.
  bool direct = false;
  // When not empty the request is a POST of this form body instead of a GET.
  std::string formBody;
  // Only https, redirects included: for requests that carry a secret.
  bool httpsOnly = false;
  // A PEM file of certificates to trust instead of the system's; empty for the system's.
  std::string trustedCertificates;
  // When set, body bytes go here as they arrive instead of into the result, with the header
  // block so far; false ends the transfer as failed.
  std::function<bool(const TransferResult& soFar, std::string_view bytes)> bodySink;
};

struct TransferResult {
  bool completed = false;   // the whole answer arrived
  bool answered = false;    // a response header block arrived
  std::string headerBlock;  // the last response's status and header lines, each ending in CR LF, and the blank line
  std::string body;
  bool tooLarge = false;  // the body went past kAnswerLimitBytes; what came of it is dropped
  bool outOfMemory = false;  // no memory was left to keep the body; what came of it is dropped
};

// The request bounded by `leftMs` of a deadline for all of it (connecting, stalling, the whole
// transfer), ending early once `stop` is set.
void boundByDeadline(TransferRequest& request, long leftMs, const std::atomic<bool>* stop);

// Empty result when the library cannot start a request at all. A space in the address goes out
// as "%20".
TransferResult performTransfer(const TransferRequest& request);

// The body of a completed transfer, else empty.
std::string completedBody(const TransferRequest& request);

// True when the header block's status line says success (2xx): an error page is no answer.
bool isSuccessStatus(const std::string& headerBlock);

// The text after "Name: " (name matched with case) up to the line end, or empty.
std::string headerValue(const std::string& headerBlock, const std::string& name);

}  // namespace qm
