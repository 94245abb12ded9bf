#include "net/curl_transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

#include "net/answer_buffer.h"
#include "net/cookie_jar.h"
#include "net/http_library.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

using Handle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;
using Url = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

constexpr int kMostRedirects = 10;

struct Progress {
  CURL* handle = nullptr;
  const TransferRequest* request = nullptr;
  TransferResult result;
  AnswerBuffer body;
  unsigned long long bodyBytes = 0;  // every hop's, redirect bodies included
  int status = 0;                    // of the response being read
  bool redirecting = false;          // that response sends the client elsewhere: its body is not the answer
  std::vector<CookieAdded> cookiesSeen;  // Set-Cookie lines the library kept in the shared store
};

// Returning less than it was given makes the library end the transfer with an error.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* target) {
  auto& progress = *static_cast<Progress*>(target);
  const std::size_t length = size * count;
  progress.bodyBytes += length;
  if (progress.bodyBytes > kAnswerLimitBytes) {
    progress.result.tooLarge = true;
    progress.body.clear();
    return 0;
  }
  if (progress.redirecting) return length;
  if (progress.request->bodySink) return progress.request->bodySink(progress.result, {data, length}) ? length : 0;
  try {
    progress.body.append({data, length});
  } catch (const std::bad_alloc&) {
    // No exception may cross the library's frames: the transfer ends as failed, and says why.
    progress.result.outOfMemory = true;
    progress.body.clear();
    return 0;
  }
  return length;
}

// The address as the platform's stack sent it: a space escaped rather than refused.
std::string escapedSpaces(const std::string& url) {
  std::string escaped;
  for (const char c : url) escaped += c == ' ' ? std::string("%20") : std::string(1, c);
  return escaped;
}

std::string originOf(CURL* handle) {
  char* url = nullptr;
  curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &url);
  return url ? url : "";
}

void noteSetCookie(Progress& progress, const std::string& line) {
  const std::string prefix = "set-cookie:";
  if (asciiLower(line.substr(0, prefix.size())) != prefix) return;
  std::string cookie = line.substr(prefix.size());
  cookie.erase(0, cookie.find_first_not_of(' '));
  cookie.erase(cookie.find_last_not_of("\r\n") + 1);
  const auto equals = cookie.find('=');
  if (equals == std::string::npos) return;
  progress.cookiesSeen.push_back({originOf(progress.handle), cookie.substr(0, equals), cookie.substr(equals + 1)});
}

bool startsWithName(const std::string& line, const std::string& lowerName) {
  return asciiLower(line.substr(0, lowerName.size())) == lowerName;
}

// "HTTP/1.1 302 Found": the number after the first blank.
int statusOf(const std::string& statusLine) {
  const auto blank = statusLine.find(' ');
  return blank == std::string::npos ? 0 : std::atoi(statusLine.c_str() + blank + 1);
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* target) {
  auto& progress = *static_cast<Progress*>(target);
  const std::string line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) {  // a new response (redirect, 1xx)
    progress.result.headerBlock.clear();
    progress.status = statusOf(line);
    progress.redirecting = false;
  }
  if (progress.status / 100 == 3 && startsWithName(line, "location:")) progress.redirecting = true;
  progress.result.headerBlock += line;
  progress.result.answered = true;
  if (progress.request->cookies == SessionCookies::Shared) noteSetCookie(progress, line);
  return size * count;
}

int onProgress(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const std::atomic<bool>* abandoned = static_cast<Progress*>(target)->request->abandoned;
  return abandoned && abandoned->load() ? 1 : 0;
}

void setLimits(CURL* handle, const TransferRequest& request) {
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, request.connectMs);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, request.stallSeconds);
}

// Lines that say only what kind of client asks, the same for every request and every user; a
// host a redirect leads to gets these and the lines that remove one of the library's own.
bool carriedToOtherHosts(const std::string& line) {
  const auto colon = line.find(':');
  if (colon != std::string::npos && line.find_first_not_of(' ', colon + 1) == std::string::npos) return true;
  for (const char* name : {"user-agent:", "accept:", "accept-language:"})
    if (startsWithName(line, name)) return true;
  return false;
}

bool headerListOf(const std::vector<std::string>& lines, bool otherHost, HeaderList& list) {
  for (const std::string& line : lines) {
    if (otherHost && !carriedToOtherHosts(line)) continue;
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown) return false;
    list.release();
    list.reset(grown);
  }
  return true;
}

// Scheme, host and port, the port filled in when the address has none; empty when unreadable.
std::string originOfAddress(const std::string& address) {
  Url url(curl_url(), curl_url_cleanup);
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) return {};
  std::string origin;
  for (const CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
    char* text = nullptr;
    if (curl_url_get(url.get(), part, &text, CURLU_DEFAULT_PORT) != CURLUE_OK) return {};
    origin += asciiLower(text) + "|";
    curl_free(text);
  }
  return origin;
}

// Where the answer just read sends the client; empty when it is no redirect.
std::string redirectTarget(CURL* handle) {
  char* next = nullptr;
  curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &next);
  return next ? next : "";
}

// Redirects are followed here rather than by the library, which would send every header line to
// whatever host a redirect names: the caller's lines (a Referer that holds the installation key,
// a form's type) go only to the host of the address asked for.
bool followRedirects(CURL* curl, Progress& progress, const std::string& firstUrl, const HeaderList& ownHost,
                     const HeaderList& otherHost) {
  using Clock = std::chrono::steady_clock;
  const TransferRequest& request = *progress.request;
  const std::string firstOrigin = originOfAddress(firstUrl);
  const auto deadline = Clock::now() + std::chrono::milliseconds(request.totalMs);
  std::string url = firstUrl;
  for (int hop = 0;; ++hop) {
    const bool sameHost = !firstOrigin.empty() && originOfAddress(url) == firstOrigin;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, sameHost ? ownHost.get() : otherHost.get());
    if (request.totalMs > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
    }
    if (curl_easy_perform(curl) != CURLE_OK) return false;
    const std::string next = redirectTarget(curl);
    if (next.empty()) return true;
    if (hop == kMostRedirects) return false;
    // As browsers do: a form sent again after 301, 302 or 303 becomes a plain GET.
    if (progress.status == 301 || progress.status == 302 || progress.status == 303)
      curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    url = next;
  }
}

void setCookies(CURL* handle, SessionCookies cookies) {
  if (cookies == SessionCookies::Shared) CookieJar::shared().attach(handle);
  if (cookies == SessionCookies::SendOnly) CookieJar::shared().copyInto(handle);
}

}  // namespace

void boundByDeadline(TransferRequest& request, long leftMs, const std::atomic<bool>* stop) {
  constexpr long kUnboundedStallSeconds = 90;
  leftMs = std::max(1L, leftMs);
  request.totalMs = request.totalMs > 0 ? std::min(request.totalMs, leftMs) : leftMs;
  request.connectMs = request.connectMs > 0 ? std::min(request.connectMs, leftMs) : leftMs;
  const long stall = request.stallSeconds > 0 ? request.stallSeconds : kUnboundedStallSeconds;
  request.stallSeconds = std::max(1L, std::min(stall, leftMs / 1000));
  if (stop) request.abandoned = stop;
}

TransferResult performTransfer(const TransferRequest& request) {
  if (!initHttpLibrary()) return {};
  Handle handle(curl_easy_init(), curl_easy_cleanup);
  if (!handle) return {};
  CURL* curl = handle.get();
  Progress progress;
  progress.handle = curl;
  progress.request = &request;
  HeaderList ownHostHeaders(nullptr, curl_slist_free_all);
  HeaderList otherHostHeaders(nullptr, curl_slist_free_all);
  if (!headerListOf(request.headerLines, false, ownHostHeaders) || !headerListOf(request.headerLines, true, otherHostHeaders))
    return {};
  if (request.direct) curl_easy_setopt(curl, CURLOPT_PROXY, "");  // "" overrides the environment
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);  // headers as the server wrote them
  const char* protocols = request.httpsOnly ? "https" : "http,https";
  // Never a local file or another scheme; every hop of a redirect is set as the address, so this
  // holds for redirects too.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
  if (!request.trustedCertificates.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, request.trustedCertificates.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &progress);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &progress);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
  if (!request.formBody.empty()) curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.formBody.c_str());
  setLimits(curl, request);
  setCookies(curl, request.cookies);
  if (request.pauseBeforeSendMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(request.pauseBeforeSendMs));
  progress.result.completed =
      followRedirects(curl, progress, escapedSpaces(request.url), ownHostHeaders, otherHostHeaders);
  for (const CookieAdded& cookie : progress.cookiesSeen) CookieJar::shared().announce(cookie);
  try {
    progress.result.body = progress.body.take();
  } catch (const std::bad_alloc&) {
    progress.body.clear();
    progress.result.outOfMemory = true;
    progress.result.completed = false;
  }
  return std::move(progress.result);
}

std::string completedBody(const TransferRequest& request) {
  TransferResult result = performTransfer(request);
  return result.completed ? std::move(result.body) : std::string();
}

// The block starts with its status line, whose first blank comes before the number.
bool isSuccessStatus(const std::string& headerBlock) { return statusOf(headerBlock) / 100 == 2; }

std::string headerValue(const std::string& headerBlock, const std::string& name) {
  const std::string key = name + ": ";
  const auto start = headerBlock.find(key);
  if (start == std::string::npos) return {};
  const auto valueStart = start + key.size();
  return headerBlock.substr(valueStart, headerBlock.find("\r\n", valueStart) - valueStart);
}

}  // namespace qm
