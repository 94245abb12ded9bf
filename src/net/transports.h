#pragma once
// The request routines that return body bytes, one per transport. Each sends exactly its own
// header lines, follows redirects between http and https, never looks at the status code and
// gives an empty result on any failure.
#include <string>

#include "net/curl_transfer.h"

namespace qm {

inline constexpr char kComRequestAgent[] = "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1; SV1; .NET CLR 2.0.1124)";

// The plain page reader: no User-Agent, no other lines, 90 s limits; the browser session's cookies.
std::string winInetReader(const std::string& address);
TransferRequest winInetReaderRequest(const std::string& address);

// The request-object transport: its own agent and a form Content-Type line; no session cookies.
std::string winHttpComRequest(const std::string& address);
TransferRequest winHttpComRequestFor(const std::string& address);

// The XMLHTTP-style transport with the browser session's cookies; the whole request gets
// `limitMs`.
std::string xmlHttpRequestBytes(const std::string& address, int limitMs);
TransferRequest xmlHttpRequestFor(const std::string& address, int limitMs);
// Its text form: a pause of `pauseMs` first, rawGet (limit in seconds) when no bytes came, and the
// zero bytes removed.
std::string xmlHttpRequestText(const std::string& address, int limitMs, int pauseMs);

// Network bytes as text: every zero byte removed, nothing converted.
std::string removeZeroBytes(std::string bytes);

}  // namespace qm
