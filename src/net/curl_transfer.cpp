#include "net/curl_transfer.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <thread>

#include "net/cookie_jar.h"
#include "net/http_library.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

using Handle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

struct Progress {
  CURL* handle = nullptr;
  const TransferRequest* request = nullptr;
  TransferResult result;
  unsigned long long bodyBytes = 0;
  std::vector<CookieAdded> cookiesSeen;  // Set-Cookie lines the library kept in the shared store
};

// Returning less than it was given makes the library end the transfer with an error.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* target) {
  auto& progress = *static_cast<Progress*>(target);
  const std::size_t length = size * count;
  progress.bodyBytes += length;
  if (progress.bodyBytes > kAnswerLimitBytes) {
    progress.result.tooLarge = true;
    std::string().swap(progress.result.body);
    return 0;
  }
  if (progress.request->bodySink) return progress.request->bodySink(progress.result, {data, length}) ? length : 0;
  progress.result.body.append(data, length);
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

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* target) {
  auto& progress = *static_cast<Progress*>(target);
  const std::string line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) progress.result.headerBlock.clear();  // a new response (redirect, 1xx)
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
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, request.totalMs);
}

void setCookies(CURL* handle, SessionCookies cookies) {
  if (cookies == SessionCookies::Shared) CookieJar::shared().attach(handle);
  if (cookies == SessionCookies::SendOnly) CookieJar::shared().copyInto(handle);
}

}  // namespace

TransferResult performTransfer(const TransferRequest& request) {
  if (!initHttpLibrary()) return {};
  Handle handle(curl_easy_init(), curl_easy_cleanup);
  if (!handle) return {};
  CURL* curl = handle.get();
  Progress progress{curl, &request, {}, {}};
  HeaderList headers(nullptr, curl_slist_free_all);
  for (const std::string& line : request.headerLines) {
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (!grown) return {};
    headers.release();
    headers.reset(grown);
  }
  const std::string url = escapedSpaces(request.url);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  if (request.direct) curl_easy_setopt(curl, CURLOPT_PROXY, "");  // "" overrides the environment
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);  // headers as the server wrote them
  const char* protocols = request.httpsOnly ? "https" : "http,https";
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);  // never a local file or another scheme
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  if (!request.trustedCertificates.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, request.trustedCertificates.c_str());
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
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
  progress.result.completed = curl_easy_perform(curl) == CURLE_OK;
  for (const CookieAdded& cookie : progress.cookiesSeen) CookieJar::shared().announce(cookie);
  return std::move(progress.result);
}

std::string completedBody(const TransferRequest& request) {
  TransferResult result = performTransfer(request);
  return result.completed ? std::move(result.body) : std::string();
}

std::string headerValue(const std::string& headerBlock, const std::string& name) {
  const std::string key = name + ": ";
  const auto start = headerBlock.find(key);
  if (start == std::string::npos) return {};
  const auto valueStart = start + key.size();
  return headerBlock.substr(valueStart, headerBlock.find("\r\n", valueStart) - valueStart);
}

}  // namespace qm
