/*
 * Keeps the session's cookies in a libcurl share that request handles can join, and gives the
 * program its own way to add, list and expire them. The library takes and returns cookies as text
 * lines, so netscapeLine and cookieFromNetscapeLine translate in the two directions, and the
 * public methods go through a private handle attached to the same share. A cookie added from
 * outside is parsed, checked against its host, stored and then announced to the listeners. One
 * mutex guards the private handle and the listeners, while the share has locks of its own that the
 * library takes through callbacks.
 */
#include "net/cookie_jar.h"

#include <curl/curl.h>

#include <array>
#include <ctime>
#include <map>
#include <mutex>

#include "net/http_library.h"
#include "textutil/encoding.h"
#include "textutil/text_parts.h"

namespace qm {
namespace {

constexpr std::string_view kCookieBlanks = " \t";

// Tabs separate the fields of a stored line and line breaks end it, so a text holding either could
// change the fields that follow it.
bool holdsLineBreakOrTab(const std::string& text) { return text.find_first_of("\t\r\n") != std::string::npos; }

struct CookieLine {
  std::string value;
  std::string domain;  // from the Domain attribute, without a leading dot
  std::string path;
  bool secure = false;
  bool httpOnly = false;
  std::int64_t expires = 0;
};

// Reads what follows "name=": the first part is the value, the rest are attributes in any order
// and letter case. "abc; Domain=.Shop.Example; Secure" gives value "abc", domain "shop.example"
// and secure set. Unknown attributes are skipped.
CookieLine readCookieData(const std::string& data) {
  CookieLine line;
  const std::vector<std::string_view> parts = splitParts(data, ';');
  if (parts.empty()) return line;
  line.value = trimmed(parts.front(), kCookieBlanks);
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    const auto equals = part.find('=');
    // An attribute without "=", such as Secure, has equals at npos, and substr then yields the
    // whole part as the key.
    const std::string key = asciiLower(trimmed(part.substr(0, equals), kCookieBlanks));
    const std::string value(equals == std::string_view::npos ? std::string_view() : trimmed(part.substr(equals + 1), kCookieBlanks));
    if (key == "domain") {
      line.domain = asciiLower(value.substr(value.rfind('.', 0) == 0 ? 1 : 0));
    } else if (key == "path") {
      line.path = value;
    } else if (key == "secure") {
      line.secure = true;
    } else if (key == "httponly") {
      line.httpOnly = true;
    } else if (key == "max-age") {
      const long long seconds = leadingNumber(value);
      // Zero cannot stand for "expired" because it marks a session cookie. Max-Age wins over
      // Expires in either order: it overwrites an earlier date, and a later Expires is skipped
      // once expires is set.
      line.expires = seconds > 0 ? std::time(nullptr) + seconds : 1;  // 1: already expired
    } else if (key == "expires" && line.expires == 0) {
      const time_t when = curl_getdate(value.c_str(), nullptr);
      // curl_getdate gives -1 for a date it cannot read; the cookie then stays a session cookie.
      if (when > 0) line.expires = when;
    }
  }
  return line;
}

struct AddressParts {
  std::string host;
  std::string directory;  // the default cookie path of the address
};

// An unreadable address leaves the host empty, which is how addCookie recognises it.
AddressParts splitCookieAddress(const std::string& address) {
  AddressParts parts;
  CURLU* url = curl_url();
  if (!url) return parts;
  char* host = nullptr;
  char* path = nullptr;
  if (curl_url_set(url, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK &&
      curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
    parts.host = asciiLower(host);
    curl_url_get(url, CURLUPART_PATH, &path, 0);
    const std::string full = path ? path : "/";
    const auto slash = full.rfind('/');
    // The path is cut before its last slash: "/a/b/c.html" gives "/a/b", while "/c.html" gives
    // "/".
    parts.directory = slash == 0 || slash == std::string::npos ? "/" : full.substr(0, slash);
  }
  curl_free(host);
  curl_free(path);
  curl_url_cleanup(url);
  return parts;
}

bool domainCovers(const std::string& domain, const std::string& host) {
  if (host == domain) return true;
  return host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
         host[host.size() - domain.size() - 1] == '.';
}

// The library's own file format, one cookie a line: domain, subdomains, path, secure, expiry,
// name, value, separated by tabs.
std::string netscapeLine(const std::string& name, const CookieLine& line, const AddressParts& address) {
  // A Domain attribute opens the cookie to subdomains, written as a leading dot and TRUE; without
  // one it belongs to the address's exact host.
  const bool domainGiven = !line.domain.empty();
  std::string text = line.httpOnly ? "#HttpOnly_" : "";
  text += domainGiven ? "." + line.domain : address.host;
  text += domainGiven ? "\tTRUE\t" : "\tFALSE\t";
  text += line.path.empty() ? address.directory : line.path;
  text += line.secure ? "\tTRUE\t" : "\tFALSE\t";
  text += std::to_string(line.expires) + "\t" + name + "\t" + line.value;
  return text;
}

Cookie cookieFromNetscapeLine(std::string line) {
  Cookie cookie;
  const std::string httpOnlyMark = "#HttpOnly_";
  if (line.rfind(httpOnlyMark, 0) == 0) {
    cookie.httpOnly = true;
    line.erase(0, httpOnlyMark.size());
  }
  // Splitting comes after the mark is erased because the fields are views into the line. An empty
  // last part has to be kept: a cookie without a value ends in a tab and would otherwise have six
  // fields instead of seven.
  const std::vector<std::string_view> fields = splitParts(line, '\t', LastPart::KeptWhenEmpty);
  if (fields.size() < 7) return cookie;
  cookie.domain = fields[0].substr(fields[0].rfind('.', 0) == 0 ? 1 : 0);
  cookie.includeSubdomains = fields[1] == "TRUE";
  cookie.path = fields[2];
  cookie.secure = fields[3] == "TRUE";
  cookie.expires = leadingNumber(fields[4]);
  cookie.name = fields[5];
  cookie.value = fields[6];
  return cookie;
}

}  // namespace

// The two kinds of lock nest one way: a method takes mutex, and the library takes a share lock
// inside the call on store. The share callbacks must therefore never take mutex.
struct CookieJar::State {
  CURLSH* share = nullptr;
  // One lock per kind of shared data, indexed directly by the number the library passes.
  std::array<std::mutex, CURL_LOCK_DATA_LAST> shareLocks;
  mutable std::mutex mutex;  // the store handle and the listeners
  CURL* store = nullptr;     // a handle attached to the share, used to add and list cookies
  std::map<int, Listener> listeners;
  int nextListener = 1;
};

CookieJar& CookieJar::shared() {
  static CookieJar* const jar = new CookieJar();  // never destroyed: see the header
  return *jar;
}

CookieJar::CookieJar() : state_(std::make_unique<State>()) {
  (void)initHttpLibrary();  // a library that did not start fails every transfer, which says so
  State* state = state_.get();
  state->share = curl_share_init();
  curl_share_setopt(state->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  curl_share_setopt(state->share, CURLSHOPT_USERDATA, state);
  // The option call is variadic, so the plus sign turns the lambda into the plain function pointer
  // the library expects. Both callbacks are set before any handle joins, since a share in use
  // refuses changes.
  curl_share_setopt(state->share, CURLSHOPT_LOCKFUNC,
                    +[](CURL*, curl_lock_data data, curl_lock_access, void* user) {
                      static_cast<State*>(user)->shareLocks[data].lock();
                    });
  curl_share_setopt(state->share, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data data, void* user) {
    static_cast<State*>(user)->shareLocks[data].unlock();
  });
  state->store = curl_easy_init();
  attach(state->store);
}

void CookieJar::attach(CURL* handle) const {
  curl_easy_setopt(handle, CURLOPT_SHARE, state_->share);
  curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");  // turns the cookie engine on
}

void CookieJar::copyInto(CURL* handle) const {
  curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
  for (const Cookie& cookie : cookies()) {
    // A host-only cookie passes an empty domain, so netscapeLine falls back to the host given in
    // the address parts and writes FALSE; the subdomain flag survives the copy.
    CookieLine line{cookie.value, cookie.includeSubdomains ? cookie.domain : "", cookie.path,
                    cookie.secure, cookie.httpOnly, cookie.expires};
    const std::string text = netscapeLine(cookie.name, line, {cookie.domain, "/"});
    curl_easy_setopt(handle, CURLOPT_COOKIELIST, text.c_str());
  }
}

void CookieJar::addCookie(const std::string& address, const std::string& name, const std::string& data) {
  if (holdsLineBreakOrTab(name) || holdsLineBreakOrTab(data) || trimmed(name, kCookieBlanks).empty()) return;
  const AddressParts parts = splitCookieAddress(address);
  if (parts.host.empty()) return;
  const CookieLine line = readCookieData(data);
  // Keeps an address from setting cookies for a domain it does not belong to; without a Domain
  // attribute there is nothing to compare.
  if (!line.domain.empty() && !domainCovers(line.domain, parts.host)) return;
  const std::string text = netscapeLine(std::string(trimmed(name, kCookieBlanks)), line, parts);
  {
    // The lock ends with this block because announce takes the same mutex, which is not recursive.
    // Listeners get the name and data untrimmed, as they were passed in.
    std::lock_guard lock(state_->mutex);
    curl_easy_setopt(state_->store, CURLOPT_COOKIELIST, text.c_str());
  }
  announce({address, name, data});
}

void CookieJar::removeCookie(const Cookie& cookie) {
  if (holdsLineBreakOrTab(cookie.domain) || holdsLineBreakOrTab(cookie.path) || holdsLineBreakOrTab(cookie.name)) return;
  // The library has no call that deletes one cookie: an expired one of the same domain, path and
  // name takes its place and is never sent.
  CookieLine line{"", cookie.includeSubdomains ? cookie.domain : "", cookie.path, cookie.secure, cookie.httpOnly, 1};
  const std::string text = netscapeLine(cookie.name, line, {cookie.domain, "/"});
  std::lock_guard lock(state_->mutex);
  curl_easy_setopt(state_->store, CURLOPT_COOKIELIST, text.c_str());
}

std::vector<Cookie> CookieJar::cookies() const {
  std::vector<Cookie> result;
  std::lock_guard lock(state_->mutex);
  curl_slist* lines = nullptr;
  // The library allocates this list for the caller, who frees it below; each cookie has been
  // copied out by then.
  if (curl_easy_getinfo(state_->store, CURLINFO_COOKIELIST, &lines) != CURLE_OK) return result;
  const std::int64_t now = std::time(nullptr);
  for (curl_slist* line = lines; line; line = line->next) {
    Cookie cookie = cookieFromNetscapeLine(line->data);
    if (cookie.expires == 0 || cookie.expires > now) result.push_back(std::move(cookie));  // the library keeps expired ones a while
  }
  curl_slist_free_all(lines);
  return result;
}

void CookieJar::clear() {
  std::lock_guard lock(state_->mutex);
  // "ALL" is libcurl's command to erase every cookie the handle sees, here those of the whole
  // share. The listeners stay registered.
  curl_easy_setopt(state_->store, CURLOPT_COOKIELIST, "ALL");
}

int CookieJar::addListener(Listener listener) {
  std::lock_guard lock(state_->mutex);
  // Ids count up and are not reused, so a late removeListener cannot hit a newer listener.
  const int id = state_->nextListener++;
  state_->listeners.emplace(id, std::move(listener));
  return id;
}

void CookieJar::removeListener(int id) {
  std::lock_guard lock(state_->mutex);
  state_->listeners.erase(id);
}

void CookieJar::announce(const CookieAdded& added) const {
  // Calling from a copy leaves the mutex free, so a listener may read the store or unregister
  // itself. One removed by another thread in the meantime can still be called for this cookie.
  std::map<int, Listener> listeners;
  {
    std::lock_guard lock(state_->mutex);
    listeners = state_->listeners;
  }
  for (const auto& [id, listener] : listeners) listener(added);
}

}  // namespace qm
